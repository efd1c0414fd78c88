// korvel's whole run, recorded: from the start-up through the title menu (its
// every entry: the ranking, the voice switched off and on, the credits, new
// games, the quit), a long game to the boss and the stage clear, a game left
// with the back-to-title control, a game lost to the enemies' bullets and the
// game-over screen, to the end of the program. A seeded script of its own
// plays it on the kit's test double, through the keyboard, the joypad bits and
// a joypad's axes. After every frame the whole state is hashed, and every
// kit call with its arguments; every 60th frame goes into a line that must
// match tests/game/recording.txt.
//
// A difference means the game now behaves otherwise: the message names the
// first frame that differs. Setting KORVEL_RECORDING_OUT to a file writes
// this run's lines there; KORVEL_RECORDING_FRAMES_OUT writes one line per
// frame (its state and its own kit calls), to find the first frame where two
// runs part.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/background.h"
#include "game/blade.h"
#include "game/boss.h"
#include "game/bullets.h"
#include "game/endscenes.h"
#include "game/enemies.h"
#include "game/frame.h"
#include "game/init.h"
#include "game/player.h"
#include "game/title.h"
#include "game/trig.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"
#include "tests/game/game_dir.h"
#include "tests/game/program_start.h"
#include "tests/game/state_digest.h"

namespace {

constexpr int MarkEvery = 60;
constexpr int FrameLimit = 40000;    // the script quits well before
constexpr int FramesWanted = 21000;  // then it heads for the quit entry

// ---- the script's own generator: splitmix64, the same everywhere -------------

struct Dice {
    uint64_t s;
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }
};

// ---- what the script reads of the game -------------------------------------------

const Enemy* Boss() {
    for (int s = 0; s < g_groupCount; ++s) {
        const Enemy& m = g_groups[s].Members[0];
        if (m.Think == ThinkBoss && m.State != EnemyDead) return &m;
    }
    return nullptr;
}

// The living enemy on the screen nearest to the point.
const Enemy* NearestEnemy(double x, double y) {
    const Enemy* best = nullptr;
    double bestD2 = 0.0;
    for (int s = 0; s < g_groupCount; ++s) {
        for (const Enemy& m : g_groups[s].Members) {
            if (m.State != EnemyAlive || m.Y < 0.0 || m.Y > 470.0 || m.X < 0.0 || m.X > 640.0) continue;
            const double d2 = (m.X - x) * (m.X - x) + (m.Y - y) * (m.Y - y);
            if (!best || d2 < bestD2) {
                best = &m;
                bestD2 = d2;
            }
        }
    }
    return best;
}

const Bullet* NearestBullet(double x, double y) {
    const Bullet* best = nullptr;
    double bestD2 = 0.0;
    for (const Bullet& b : g_bullets) {
        if (b.State != BulletFlying) continue;
        const double d2 = (b.X - x) * (b.X - x) + (b.Y - y) * (b.Y - y);
        if (!best || d2 < bestD2) {
            best = &b;
            bestD2 = d2;
        }
    }
    return best;
}

// ---- the controls, each reachable through several sources ------------------------

// The built-in assignment puts the eight inputs on the first joypad's axes.
enum Source { SourceKeys, SourceHeld, SourceBits };

// Joypad bits: down 0x1, left 0x2, right 0x4, up 0x8, button i 0x10 << i.
constexpr int BitDown = 0x1, BitLeft = 0x2, BitRight = 0x4, BitUp = 0x8, BitButton0 = 0x10;
constexpr int BitButton6 = 0x400, BitButton7 = 0x800;

struct Controls {
    bool left = false, right = false, up = false, down = false;
    bool decide = false;     // Z / space on menus; X in play
    bool bladeLeft = false;  // Z in play
    bool bladeRight = false;
    bool back = false;
    bool f2 = false;
    Source moveFrom = SourceKeys;
    Source pressFrom = SourceKeys;
    bool spaceForDecide = false;
};

enum Plan { PlanHunt, PlanWander, PlanLeave, PlanLose };

// One title visit: the entries to act on, in order.
struct Visit {
    std::vector<int> entries;
};

class Director {
public:
    explicit Director(uint64_t seed) : dice_{seed} {}

    void BeforeFrame(int frame) {
        frame_ = frame;
        if (g_scene != lastScene_) Enter(g_scene);
        lastScene_ = g_scene;
        Controls c;
        switch (g_scene) {
        case SceneTitle: Title(c); break;
        case ScenePlay: Play(c); break;
        case SceneClear: Clear(c); break;
        case SceneGameOver: GameOver(c); break;
        case SceneCredits: Credits(c); break;
        }
        Apply(c);
        Clock();
    }

private:
    Dice dice_;
    int frame_ = 0;
    Scene lastScene_ = static_cast<Scene>(-1);
    int sceneFrames_ = 0;
    int titleVisits_ = 0;
    std::vector<int> entries_;  // still to act on in this title visit
    int gamesStarted_ = 0;
    Plan plan_ = PlanHunt;
    bool quitting_ = false;
    Controls last_;

    // A press the game sees fresh: held only if it was not held last frame.
    static bool Fresh(bool want, bool wasHeld) { return want && !wasHeld; }

    void Enter(Scene scene) {
        sceneFrames_ = 0;
        if (scene == SceneTitle) PlanTitleVisit();
        if (scene == ScenePlay) StartGame();
    }

    void PlanTitleVisit() {
        ++titleVisits_;
        constexpr int Start = 0, Ranking = 1, Voice = 2, Credits = 3, Quit = 4;
        switch (titleVisits_) {
        case 1: entries_ = {Ranking, Voice, Ranking, Credits}; break;  // voices off, then the credits
        case 2: entries_ = {Credits}; break;
        case 3: entries_ = {Voice, Ranking, Start}; break;  // voices on again: the long game
        case 4: entries_ = {Voice, Start}; break;           // a game without voices
        case 5: entries_ = {Start}; break;                  // a game lost
        case 6: entries_ = {Voice, Start}; break;
        default: entries_ = {Start}; break;
        }
        // Enough played: once more to the credits, then the quit entry.
        if (quitting_) {
            entries_ = {Quit};
        } else if (titleVisits_ > 6 && frame_ >= FramesWanted) {
            quitting_ = true;
            entries_ = {Credits};
        }
        // Each new game seeds the kit's generator from the date and time.
        kd::g.dateTime.Minute = dice_.Below(60);
        kd::g.dateTime.Second = dice_.Below(60);
    }

    void StartGame() {
        ++gamesStarted_;
        switch (gamesStarted_) {
        case 1: plan_ = PlanHunt; break;
        case 2: plan_ = PlanLeave; break;
        case 3: plan_ = PlanLose; break;
        default: plan_ = dice_.OneIn(2) ? PlanWander : PlanLeave; break;
        }
    }

    // ---- title ----------------------------------------------------------------------

    void Title(Controls& c) {
        ++sceneFrames_;
        Noise(c, 12);
        // A pause on arrival, then one entry after the other.
        if (sceneFrames_ < 20 + static_cast<int>(entries_.size()) || entries_.empty()) return;
        if (dice_.OneIn(3)) return;  // hesitation
        const int target = entries_.front();
        c.moveFrom = static_cast<Source>(dice_.Below(3));
        c.pressFrom = static_cast<Source>(dice_.Below(3));
        c.spaceForDecide = dice_.OneIn(2);
        if (g_menuSelection != target) {
            const int downSteps = (target - g_menuSelection + MenuItemCount) % MenuItemCount;
            const bool goDown = downSteps <= 2 || dice_.OneIn(4);
            if (goDown)
                c.down = Fresh(true, last_.down);
            else
                c.up = Fresh(true, last_.up);
            return;
        }
        c.decide = Fresh(true, last_.decide);
        if (c.decide && g_player.SpecialCount == 0) entries_.erase(entries_.begin());
    }

    // ---- credits, clear, game over --------------------------------------------------

    void Credits(Controls& c) {
        ++sceneFrames_;
        Noise(c, 10);
        c.decide = false;
        c.back = false;
        if (sceneFrames_ < 150) return;
        // The first visit leaves with a decide, the second with the back control.
        if (titleVisits_ == 1)
            c.decide = Fresh(true, last_.decide);
        else
            c.back = Fresh(true, last_.back);
        c.pressFrom = static_cast<Source>(dice_.Below(3));
    }

    void Clear(Controls& c) {
        ++sceneFrames_;
        Noise(c, 8);
        c.back = false;
        c.decide = dice_.OneIn(5);  // the special attack, now and then
        c.pressFrom = SourceKeys;
        // Z is a decide here once the wait is over.
        c.bladeLeft = sceneFrames_ > 150 && dice_.OneIn(3);
    }

    void GameOver(Controls& c) {
        ++sceneFrames_;
        Noise(c, 8);
        c.back = false;
        c.bladeLeft = false;
        c.decide = false;
        if (sceneFrames_ > 90) {
            c.decide = true;  // no fresh press needed here
            c.pressFrom = SourceBits;
        }
    }

    // ---- play -----------------------------------------------------------------------

    void Play(Controls& c) {
        ++sceneFrames_;
        Player& p = g_player;
        if (sceneFrames_ == 1 && plan_ == PlanHunt) {
            // Shaken by bullets, never hurt: this game is about the way through
            // the stage.
            p.Defence = 1.0e6;
        }
        if (plan_ == PlanHunt) Hunt(c);
        if (plan_ == PlanWander) {
            Noise(c, 4);
            c.back = sceneFrames_ > 2400 && dice_.OneIn(60);
        }
        if (plan_ == PlanLeave) {
            Hunt(c);
            c.back = sceneFrames_ > 900 + 60 * titleVisits_;
            c.pressFrom = c.back ? SourceHeld : c.pressFrom;
        }
        if (plan_ == PlanLose) {
            if (const Bullet* b = NearestBullet(p.X, p.Y)) Steer(c, b->X, b->Y);
            c.bladeLeft = false;
            c.bladeRight = false;
            c.decide = false;
        }
        c.f2 = dice_.OneIn(900) || (last_.f2 && dice_.OneIn(3));
    }

    void Steer(Controls& c, double x, double y) {
        const double dead = 3.0 + dice_.Below(4);
        const Player& p = g_player;
        c.left = x < p.X - dead;
        c.right = x > p.X + dead;
        c.up = y < p.Y - dead;
        c.down = y > p.Y + dead;
        if (dice_.OneIn(12)) {
            c.left = dice_.OneIn(2);
            c.right = dice_.OneIn(2);
            c.up = dice_.OneIn(3);
            c.down = dice_.OneIn(3);
        }
        c.moveFrom = static_cast<Source>(dice_.Below(3));
    }

    void Hunt(Controls& c) {
        const Player& p = g_player;
        const Enemy* boss = Boss();
        const Enemy* prey = boss ? boss : NearestEnemy(p.X, p.Y);
        double tx = 320.0 + 120.0 * GameSin(frame_ * 0.01);
        double ty = 380.0;
        if (prey) {
            tx = prey->X;
            ty = prey->Y + (boss ? 70.0 + 30.0 * GameSin(frame_ * 0.02) : 45.0 + dice_.Below(30));
        }
        Steer(c, tx, ty);
        // The blade mostly points up; now and then a turn for its own sake.
        const int quarter = ((g_blade.Step % 4) + 4) % 4;
        const bool idle = g_blade.Turn == TurnIdle;
        const bool spin = dice_.OneIn(150);
        c.bladeRight = idle && (quarter == 3 || quarter == 2 || (spin && dice_.OneIn(2)));
        c.bladeLeft = idle && !c.bladeRight && (quarter == 1 || spin);
        c.bladeLeft = Fresh(c.bladeLeft, last_.bladeLeft);
        c.bladeRight = Fresh(c.bladeRight, last_.bladeRight);
        // The special attack when lined up under the prey.
        const bool lined = prey && std::fabs(prey->X - p.X) < 14.0 && prey->Y < p.Y;
        c.decide = Fresh(p.Sp >= 100.0 && lined && p.Special == SpecialNone && dice_.OneIn(2), last_.decide);
        c.pressFrom = static_cast<Source>(dice_.Below(3));
    }

    // Keys the game may or may not read in this scene, flipped now and then.
    void Noise(Controls& c, int oneIn) {
        if (dice_.OneIn(oneIn)) c.left = dice_.OneIn(2);
        if (dice_.OneIn(oneIn)) c.right = dice_.OneIn(2);
        if (dice_.OneIn(oneIn * 3)) c.up = dice_.OneIn(2);
        if (dice_.OneIn(oneIn * 3)) c.down = dice_.OneIn(2);
        if (dice_.OneIn(oneIn * 2)) c.bladeRight = dice_.OneIn(2);
        c.moveFrom = static_cast<Source>(dice_.Below(3));
    }

    // ---- into the double ------------------------------------------------------------

    void Apply(Controls c) {
        uint8_t* keys = kd::g.keys;
        std::memset(keys, 0, 256);
        PadDirectState& pad = kd::g.pads[0];
        pad.X = pad.Y = pad.Rx = pad.Ry = 0;
        int bits = 0;
        // Keys the game never reads, now and then.
        if (dice_.OneIn(40)) keys[dice_.OneIn(2) ? KeyLShift : 0x1E] = 1;

        const bool onTitle = g_scene == SceneTitle;
        switch (c.moveFrom) {
        case SourceKeys:
            keys[KeyLeft] = c.left;
            keys[KeyRight] = c.right;
            keys[KeyUp] = c.up;
            keys[KeyDown] = c.down;
            break;
        case SourceHeld:
            pad.X = c.left ? -1000 : c.right ? 1000 : 0;
            pad.Y = c.up ? -1000 : c.down ? 1000 : 0;
            break;
        case SourceBits:
            bits |= (c.left ? BitLeft : 0) | (c.right ? BitRight : 0) | (c.up ? BitUp : 0) | (c.down ? BitDown : 0);
            break;
        }
        const bool inPlay = g_scene == ScenePlay || g_scene == SceneClear;
        switch (c.pressFrom) {
        case SourceKeys:
            if (inPlay) {
                keys[KeyX] = c.decide;
                keys[KeyZ] = c.bladeLeft;
            } else {
                keys[c.spaceForDecide ? KeySpace : KeyZ] = c.decide;
            }
            keys[KeyC] = c.bladeRight;
            keys[KeyEscape] = c.back;
            break;
        case SourceHeld:
            pad.Rx = c.decide ? -1000 : c.bladeLeft ? 1000 : 0;
            pad.Ry = c.bladeRight ? -1000 : c.back ? 1000 : 0;
            if (inPlay && c.decide && c.bladeLeft) keys[KeyZ] = 1;
            break;
        case SourceBits:
            bits |= (c.decide ? BitButton0 : 0) | (c.bladeLeft ? BitButton6 : 0) | (c.bladeRight ? BitButton7 : 0);
            keys[KeyEscape] = c.back;
            break;
        }
        keys[KeyF2] = c.f2;
        // The title reads the joypad bits merged with the keyboard, the other
        // scenes the joypad alone.
        kd::g.joypadBits = onTitle ? 0 : bits;
        kd::g.joypadBitsWithKeys = onTitle ? bits : 0;
        last_ = c;
    }

    // The clock runs a little with every read and sleeps; now and then a
    // frame comes late.
    void Clock() {
        if (dice_.OneIn(400)) kd::g.nowMs += 20 + dice_.Below(300);
    }
};

// ---- the run ---------------------------------------------------------------------------

struct Line {
    int frame;
    int scene;
    uint64_t state;
    uint64_t states;  // every frame's state so far, folded
    uint64_t calls;   // every kit call so far
};

std::string Format(const Line& l) {
    char text[128];
    std::snprintf(text, sizeof text, "%6d %d %016" PRIx64 " %016" PRIx64 " %016" PRIx64, l.frame, l.scene, l.state,
                  l.states, l.calls);
    return text;
}

uint64_t Fold(uint64_t h, uint64_t v) {
    h = (h ^ v) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

// The double as the script plays it: one joypad (so KeyConfig.txt is looked
// for, and missing), the real pictures' sizes, a clock that runs.
void SetUpDouble() {
    kd::g.recording = false;
    kd::g.hashCalls = true;
    kd::g.joypadCount = 1;
    for (uint32_t& pov : kd::g.pads[0].POV) pov = PadHatCentred;
    kd::g.msPerClockRead = 1;
    kd::g.sleepAdvancesClock = true;
    kd::g.dateTime = KitDateTime{2026, 3, 14, 15, 9, 26};
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
        {"./material/graph/player/player.bmp", {32, 48}},      {"./material/graph/player/blade.bmp", {24, 208}},
        {"./material/graph/enemy/enemy00.bmp", {40, 36}},      {"./material/graph/enemy/enemy01.bmp", {40, 40}},
        {"./material/graph/enemy/enemy02.bmp", {32, 40}},      {"./material/graph/enemy/enemy03.bmp", {44, 40}},
        {"./material/graph/enemy/enemy04.bmp", {56, 56}},      {"./material/graph/enemy/enemy05.bmp", {200, 180}},
        {"./material/graph/bg/lumetra051001.bmp", {640, 480}},
    };
    for (const auto& s : sizes) kd::g.imageSizes.push_back({s.first, s.second});
}

std::vector<std::string> RunRecording(std::ofstream* frames) {
    std::vector<std::string> lines;
    ResetToProgramStart();
    SetUpDouble();
    if (StartKorvel() != StartReady) return lines;
    Line line{0, g_scene, DigestGameState(), 0, kd::g.callHash};
    line.states = Fold(0, line.state);
    lines.push_back(Format(line));
    Director director(20260314);
    uint64_t callsBefore = kd::g.callHash;
    for (int frame = 1; frame <= FrameLimit; ++frame) {
        director.BeforeFrame(frame);
        const bool goOn = RunFrame();
        if (!goOn) KitShutdown();
        line.frame = frame;
        line.scene = g_scene;
        line.state = DigestGameState();
        line.states = Fold(line.states, line.state);
        line.calls = kd::g.callHash;
        if (frames) {
            char text[96];
            std::snprintf(text, sizeof text, "%6d %d %016" PRIx64 " %016" PRIx64 "\n", frame, line.scene, line.state,
                          Fold(callsBefore, line.calls));
            *frames << text;
        }
        callsBefore = line.calls;
        if (frame % MarkEvery == 0 || !goOn) lines.push_back(Format(line));
        if (!goOn) break;
    }
    return lines;
}

std::string SourceFile() {
    const char* source = std::getenv("KORVEL_SOURCE_DIR");
    return source ? std::string(source) + "/tests/game/recording.txt" : std::string();
}

class Recording : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(EnterGameDir("recording", true)) << NoEnemyData; }
    void TearDown() override { LeaveGameDir(); }
};

TEST_F(Recording, TheWholeRunIsAsRecorded) {
    const char* framesOut = std::getenv("KORVEL_RECORDING_FRAMES_OUT");
    std::ofstream frames;
    if (framesOut) frames.open(framesOut);
    const std::vector<std::string> lines = RunRecording(framesOut ? &frames : nullptr);
    ASSERT_FALSE(lines.empty()) << "korvel did not start";
    EXPECT_EQ(g_scene, SceneTitle) << "the run ends on the title's quit entry";

    if (const char* out = std::getenv("KORVEL_RECORDING_OUT")) {
        std::ofstream file(out);
        for (const std::string& l : lines) file << l << "\n";
    }

    const std::string path = SourceFile();
    ASSERT_FALSE(path.empty()) << "KORVEL_SOURCE_DIR is not set";
    std::ifstream in(path);
    ASSERT_TRUE(in) << "cannot read " << path;
    std::vector<std::string> expected;
    for (std::string l; std::getline(in, l);) expected.push_back(l);

    for (size_t i = 0; i < lines.size() && i < expected.size(); ++i) {
        ASSERT_EQ(lines[i], expected[i]) << "the run parts from the recording by this line (frame, scene, state, "
                                            "states so far, kit calls so far); the line before it still matched";
    }
    EXPECT_EQ(lines.size(), expected.size());
}

}  // namespace
