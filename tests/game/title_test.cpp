// The title screen's layout, its menu controls and the new-game reset.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/background.h"
#include "game/blade.h"
#include "game/bullets.h"
#include "game/enemies.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/init.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/title.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"
#include "tests/game/program_start.h"

namespace {

// Keys that the held set maps to the logical inputs in these tests.
constexpr int HeldLeftKey = 0x1E, HeldRightKey = 0x20, HeldUpKey = 0x11, HeldDownKey = 0x1F;
constexpr int HeldDecideKey = KeyReturn, HeldBladeLeftKey = 0x10, HeldBladeRightKey = 0x12;
constexpr int HeldBackKey = 0x0E;

struct Input {
    std::vector<int> keys;
    int pad;  // joypad bits with the keyboard flag
};

// Each test starts from loaded assets with five distinct font handles, so a recorded string's
// fourth argument shows which font drew it, and with every logical input assigned to one keyboard
// key.
class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWithLoadedAssets();
        g_fontTitle = 3000;
        g_fontFooter = 3001;
        g_fontMenu = 3002;
        g_fontBanner = 3003;
        g_fontText = 3004;
        const int keys[InputItemCount] = {HeldLeftKey,   HeldRightKey,     HeldUpKey,         HeldDownKey,
                                          HeldDecideKey, HeldBladeLeftKey, HeldBladeRightKey, HeldBackKey};
        // Each item gets the key type with its key code in the third field, so the held-set cases
        // press these keys rather than pad controls.
        for (int i = 0; i < InputItemCount; ++i) g_keyAssignment[i] = {-1, TypeKey, keys[i], 0};
        // Speed 5.5 is what NewGameSetsEveryStartValue sees added to the kept background Y: 77
        // becomes 82.5 after one frame.
        g_background.Speed = 5.5;
        g_background.Graph = &g_backgroundGraph;
        g_background.Volume = 100.0;
        g_background.Update = UpdateBackground;
        g_background.Draw = DrawBackground;
        g_voiceOn = 1;
        // Tests that call SetUp again inside a loop rely on this clearing, so each case starts
        // with an empty record.
        kd::g.calls.clear();
        // Draws are recorded only when a test turns this on; most tests look at sounds and state
        // alone.
        kd::g.recordDraws = false;
    }

    void Frame(const Input& input) {
        // Every key is released first, so a key missing from the input reads as let go, which the
        // once-per-press cases depend on.
        std::memset(kd::g.keys, 0, sizeof kd::g.keys);
        for (int key : input.keys) kd::PressKey(key);
        kd::g.joypadBitsWithKeys = input.pad;
        RunTitleScene();
    }

    // Sound handles in the order the scene played them, taken from the first integer argument of
    // each recorded PlaySound.
    std::vector<int> PlayedSounds() {
        std::vector<int> out;
        for (const kd::Call& c : kd::CallsOf(kd::Op::PlaySound)) out.push_back(c.i[0]);
        return out;
    }

    // Returns the first string draw, plain or fitted, with exactly this text, or null if there is
    // none, which the layout test asserts against.
    const kd::Call* FindText(const std::string& text) {
        for (const kd::Call& c : kd::g.calls) {
            if ((c.op == kd::Op::DrawFontString || c.op == kd::Op::DrawFontStringFitted) && c.text == text) return &c;
        }
        return nullptr;
    }

    // True when some recorded image draw matches the position and handle and has 1 as its fourth
    // argument.
    bool HasImage(int x, int y, int handle) {
        for (const kd::Call& c : kd::CallsOf(kd::Op::DrawImage)) {
            if (c.i[0] == x && c.i[1] == y && c.i[2] == handle && c.i[3] == 1) return true;
        }
        return false;
    }
};

TEST_F(TitleTest, FirstFrameShowsTheWholeScreen) {
    kd::g.recordDraws = true;
    Frame({});

    EXPECT_TRUE(HasImage(0, -144, g_charaGraph));
    struct Line {
        const char* text;
        int x, y;
        KitColour colour;
        int font;
    };
    const KitColour white = 0xFFFFFF, yellow = 0xFFFF00, green = 0x00FF00;
    const std::string padOpen = "パッド対応 「";
    // size() counts bytes, not characters, so the width follows the byte length of the UTF-8
    // literal.
    const int padW = 8 * static_cast<int>(padOpen.size());  // the double's width rule
    const Line lines[] = {
        // Centred by its width in the small default font, not the title font.
        {"Project KORVEL", (640 - 14 * 8) / 2, 215, 0x4040FF, g_fontTitle},
        {"【十字キー】", 0, 67, white, g_fontText},
        {"【決定】", 0, 87, white, g_fontText},
        {"【ブレード左回転】", 0, 107, white, g_fontText},
        {"【ブレード右回転】", 0, 127, white, g_fontText},
        {"【必殺剣：防御力無視の無敵攻撃 要SP100】", 0, 147, white, g_fontText},
        {"【タイトルに戻る】", 0, 167, white, g_fontText},
        {"スコア100000でボスが出現します。いかに早くクリアするかのゲームです", 0, 190, 0xFF4040, g_fontText},
        {"*ザコの出現パターンは完全に「ランダム」です", 0, 340, yellow, g_fontText},
        {"*HPとSPは時間と共に回復します。SPは「敵」や「弾」を斬っても回復します", 0, 360, yellow, g_fontText},
        {"*弾はスコアに含まれません", 0, 380, yellow, g_fontText},
        {"パッド対応 「", 0, 410, green, g_fontText},
        {"ジョイパッド設定」で設定してください", padW + 36, 410, green, g_fontText},
        {"ゲームスタート", 30, 215, 0x80FF80, g_fontMenu},
        {"ランキング&リプレイ", 50, 235, white, g_fontMenu},
        {"音声ON", 50, 255, white, g_fontMenu},
        {"クレジット", 50, 275, white, g_fontMenu},
        {"ゲーム終了", 50, 295, white, g_fontMenu},
    };
    // The title alone is fitted: it ends at least 8 px inside the right edge.
    const kd::Call* title = FindText("Project KORVEL");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->op, kd::Op::DrawFontStringFitted);
    // The fifth argument is the right limit as a width from the start: 640 - 8 - 264 = 368 for
    // text starting at x 264.
    EXPECT_EQ(title->i[5], 640 - 8 - (640 - 14 * 8) / 2);
    EXPECT_EQ(kd::CallsOf(kd::Op::DrawFontStringFitted).size(), 1u);
    // Each line is found by its text alone, so two lines with the same text would both match the
    // first draw.
    for (const Line& line : lines) {
        const kd::Call* c = FindText(line.text);
        ASSERT_NE(c, nullptr) << line.text;
        EXPECT_EQ(c->i[0], line.x) << line.text;
        EXPECT_EQ(c->i[1], line.y) << line.text;
        EXPECT_EQ(static_cast<KitColour>(c->i[2]), line.colour) << line.text;
        EXPECT_EQ(c->i[3], line.font) << line.text;
        EXPECT_EQ(c->i[4], 0) << line.text;  // black edge
    }

    struct Icon {
        const char* label;
        int handle;
        int offset;
        int labelY;
    };
    const Icon icons[] = {
        {"【十字キー】", g_iconArrowsGraph, 4, 67},
        {"【決定】", g_iconZGraph, 4, 87},
        {"【ブレード左回転】", g_iconZGraph, 4, 107},
        {"【ブレード右回転】", g_iconCGraph, 4, 127},
        {"【必殺剣：防御力無視の無敵攻撃 要SP100】", g_iconXGraph, 17, 147},
        {"【タイトルに戻る】", g_iconEscGraph, 4, 167},
    };
    for (const Icon& icon : icons) {
        // Each icon sits past its label, which starts at x 0, by the label's width at 8 px per
        // byte plus the offset, and 3 px above the label's y.
        const int x = 8 * static_cast<int>(std::strlen(icon.label)) + icon.offset;
        EXPECT_TRUE(HasImage(x, icon.labelY - 3, icon.handle)) << icon.label;
    }
    // The pad icon sits 4 px past the first half of the pad line and 10 px above it.
    EXPECT_TRUE(HasImage(padW + 4, 400, g_padIconGraph));

    // The footer: one white line in its own font, centred by that font.
    int footers = 0;
    // Whatever text the footer holds, it is checked only through the footer font handle, which no
    // other string uses.
    for (const kd::Call& c : kd::CallsOf(kd::Op::DrawFontString)) {
        if (c.i[3] != g_fontFooter) continue;
        ++footers;
        EXPECT_FALSE(c.text.empty());
        // The footer is centred by the same 8 px per byte rule: text of 40 bytes would start at
        // (640 - 320) / 2 = 160.
        EXPECT_EQ(c.i[0], (640 - 8 * static_cast<int>(c.text.size())) / 2);
        EXPECT_EQ(c.i[1], 440);
        EXPECT_EQ(static_cast<KitColour>(c.i[2]), white);
    }
    EXPECT_EQ(footers, 1);
}

TEST_F(TitleTest, CursorMovesOncePerPress) {
    struct Case {
        const char* name;
        int start, upCount, downCount;  // what the last scene left
        std::vector<Input> frames;
        int selection, cursorSounds;
    };
    const Input down{{KeyDown}, 0}, up{{KeyUp}, 0}, none{{}, 0};
    const Case cases[] = {
        {"down once", 0, 0, 0, {down}, 1, 1},
        {"down held", 0, 0, 0, {down, down, down}, 1, 1},
        {"down, release, down", 0, 0, 0, {down, none, down}, 2, 2},
        {"down from the last wraps", 4, 0, 0, {down}, 0, 1},
        {"up from the first wraps", 0, 0, 0, {up}, 4, 1},
        {"up and down together", 2, 0, 0, {{{KeyUp, KeyDown}, 0}}, 2, 2},
        {"down by the held set", 0, 0, 0, {{{HeldDownKey}, 0}}, 1, 1},
        {"up by the held set", 1, 0, 0, {{{HeldUpKey}, 0}}, 0, 1},
        {"down by the pad bit", 0, 0, 0, {{{}, 0x1}}, 1, 1},
        {"up by the pad bit", 3, 0, 0, {{{}, 0x8}}, 2, 1},
        {"left and right do nothing", 0, 0, 0, {{{KeyLeft, KeyRight}, 0x6}}, 0, 0},
        // Play leaves -1 and 1 in the flags while a direction is held.
        {"up held from play moves on frame 2", 0, -1, 0, {up, up}, 4, 1},
        {"down held from play waits", 0, 0, 1, {down, down, down}, 0, 0},
    };
    // SetUp runs again for each case; the player's MoveUp and MoveDown then stand in for what a
    // previous scene left behind.
    for (const Case& c : cases) {
        SetUp();
        g_menuSelection = c.start;
        g_player.MoveUp = c.upCount;
        g_player.MoveDown = c.downCount;
        for (const Input& input : c.frames) Frame(input);
        EXPECT_EQ(g_menuSelection, c.selection) << c.name;
        int cursor = 0;
        // g_seCrash is counted as the cursor sound; other sounds played in the frame are ignored.
        for (int handle : PlayedSounds()) cursor += handle == g_seCrash;
        EXPECT_EQ(cursor, c.cursorSounds) << c.name;
        // X offsets are checked only when the cursor moved: the selected entry at 30 and the rest
        // at 50, the same positions as the first-frame layout.
        if (c.cursorSounds > 0) {
            for (int i = 0; i < MenuItemCount; ++i) {
                EXPECT_EQ(g_menu[i].X, i == c.selection ? 30 : 50) << c.name << " " << i;
            }
        }
    }
}

TEST_F(TitleTest, EveryDecideSourceActsOnce) {
    struct Case {
        const char* name;
        Input input;
        bool acts;
    };
    const Case cases[] = {
        {"Z", {{KeyZ}, 0}, true},
        {"space", {{KeySpace}, 0}, true},
        {"held set", {{HeldDecideKey}, 0}, true},
        {"pad button 0", {{}, 0x10}, true},
        {"X is not a decide", {{KeyX}, 0}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // Entry 3 leads to the credits scene, so the scene change shows whether the input counted
        // as a decide.
        g_menuSelection = 3;
        Frame(c.input);
        EXPECT_EQ(g_scene, c.acts ? SceneCredits : SceneTitle) << c.name;
        // The scene is put back by hand so the second frame, with the same input still held, can
        // show that no second action happens.
        g_scene = SceneTitle;
        Frame(c.input);  // still held: no second action
        EXPECT_EQ(g_scene, SceneTitle) << c.name;
    }
}

TEST_F(TitleTest, DecideActsOnTheEntrySelectedBeforeTheMove) {
    g_menuSelection = 3;
    // Both keys in one frame: the scene is chosen from entry 3 while the cursor ends on 4.
    Frame({{KeyZ, KeyDown}, 0});
    EXPECT_EQ(g_scene, SceneCredits);
    EXPECT_EQ(g_menuSelection, 4);
    const std::vector<int> sounds = PlayedSounds();
    ASSERT_EQ(sounds.size(), 3u);  // voice, decide, cursor
    EXPECT_EQ(sounds[1], g_seLightning);
    EXPECT_EQ(sounds[2], g_seCrash);
}

TEST_F(TitleTest, HeldDecideArrivingFromAnotherSceneActsOnlyFromZero) {
    g_menuSelection = 3;
    g_player.SpecialCount = 1;  // acted on by the scene before
    Frame({{KeyZ}, 0});
    EXPECT_EQ(g_scene, SceneTitle);

    // With the count at zero, the same held Z now counts as a fresh press and acts.
    SetUp();
    g_menuSelection = 3;
    g_player.SpecialCount = 0;
    Frame({{KeyZ}, 0});
    EXPECT_EQ(g_scene, SceneCredits);
}

TEST_F(TitleTest, VoiceEntryTogglesByItsText) {
    g_menuSelection = 2;
    // The scripted random value picks the attack voice, here index 2, which the second half
    // expects as g_voiceAttack[2].
    kd::g.randomScript = {2};
    Frame({{KeyZ}, 0});
    EXPECT_STREQ(g_menu[2].Text, "音声OFF");
    EXPECT_EQ(g_voiceOn, 0);
    // Turning voices off plays only the decide sound, with no voice before it.
    EXPECT_EQ(PlayedSounds(), std::vector<int>{g_seLightning});

    kd::g.calls.clear();
    // An empty frame releases Z, so the next press is a new one.
    Frame({});
    Frame({{KeyZ}, 0});
    EXPECT_STREQ(g_menu[2].Text, "音声ON");
    EXPECT_EQ(g_voiceOn, 1);
    EXPECT_EQ(PlayedSounds(), (std::vector<int>{g_seLightning, g_voiceAttack[2]}));

    // The label decides, not the flag.
    SetUp();
    g_menuSelection = 2;
    g_voiceOn = 0;
    // The flag starts at 0, but the label still reads ON, so the press turns it OFF again.
    Frame({{KeyZ}, 0});
    EXPECT_STREQ(g_menu[2].Text, "音声OFF");
    EXPECT_EQ(g_voiceOn, 0);
}

TEST_F(TitleTest, RankingEntryOnlySpeaksWhenVoicesAreOn) {
    struct Case {
        uint8_t voice;
        size_t plays;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        SetUp();
        g_menuSelection = 1;
        g_voiceOn = c.voice;
        kd::g.randomScript = {3};
        Frame({{KeyZ}, 0});
        EXPECT_EQ(PlayedSounds().size(), c.plays);
        if (c.plays) {
            EXPECT_EQ(PlayedSounds()[0], g_voiceAttack[3]);
        }
        // A random number is drawn only to pick the voice, so with voices off none is asked for.
        EXPECT_EQ(kd::CountOf(kd::Op::GetRandom), static_cast<int>(c.plays));
        // The ranking entry leaves the scene on the title in both cases.
        EXPECT_EQ(g_scene, SceneTitle);
    }
}

TEST_F(TitleTest, QuitEntryEndsTheLoopAtTheNextFrame) {
    g_menuSelection = 4;
    Frame({{KeyZ}, 0});
    EXPECT_EQ(PlayedSounds(), std::vector<int>{g_seLightning});
    // The quit entry does not change the scene during its own frame.
    EXPECT_EQ(g_scene, SceneTitle);
    kd::g.calls.clear();
    kd::g.recordDraws = true;
    // The quit is seen by RunFrame at the next frame: it returns false before any scene draws.
    EXPECT_FALSE(RunFrame());
    EXPECT_EQ(kd::CountOf(kd::Op::FlipScreen), 0);  // no scene ran
}

TEST_F(TitleTest, NewGameSetsEveryStartValue) {
    // Every field below is first set away from its start value, so the check shows each one reset.
    g_blade.W = 33;
    g_blade.H = 101;
    g_blade.Angle = 3.0;
    g_blade.Step = 7;
    g_blade.Turn = TurnPositive;
    Player& p = g_player;
    p.Hp = 1;
    p.Sp = 7;
    p.X = 5;
    p.Y = 6;
    p.ShakeX = 3;
    p.ShakePhase = 2;
    p.Vx = 1;
    p.Vy = 1;
    p.State = PlayerDead;
    p.Special = SpecialDiving;
    p.Score = 123456;
    p.BurstFrame = 2.5;
    p.ElapsedFrames = 99;
    p.BackCount = 4;
    p.MoveDown = 1;
    g_background.Phase = PhaseBossMusic;
    g_background.Volume = 12.0;
    g_background.Y = 77.0;
    g_groupCount = 2;
    for (EnemyGroup& group : g_groups) {
        group.Active = 1;
        for (Enemy& member : group.Members) member.State = EnemyAlive;
    }
    for (Bullet& bullet : g_bullets) bullet.State = BulletFlying;
    g_bulletCount = 1000;
    // The seed is the plain sum of the date fields: 2026 + 12 + 14 + 10 + 0 + 59 = 2121.
    kd::g.dateTime = KitDateTime{2026, 12, 14, 10, 0, 59};

    Frame({{KeyZ}, 0});

    EXPECT_EQ(g_scene, ScenePlay);
    struct Field {
        const char* name;
        double got, want;
    };
    // All values are compared as doubles, so the enum and integer fields are converted to fit one
    // table.
    const Field fields[] = {
        {"X", p.X, 320},
        {"Y", p.Y, 445},
        {"ShakeX", p.ShakeX, 0},
        {"ShakePhase", p.ShakePhase, 0},
        {"Hp", p.Hp, 255},
        {"MaxHp", p.MaxHp, 255},
        {"Sp", p.Sp, 250},
        {"Attack", p.Attack, 255},
        {"Defence", p.Defence, 128},
        {"Vx", p.Vx, 0},
        {"Vy", p.Vy, 0},
        {"HitX", p.HitX, 320},
        {"HitY", p.HitY, 453},
        {"HitR", p.HitR, 6},
        {"State", double(p.State), PlayerNormal},
        {"Special", double(p.Special), SpecialNone},
        {"Score", double(p.Score), 0},
        {"BurstFrame", p.BurstFrame, 0},
        {"ElapsedFrames", p.ElapsedFrames, 0},
        {"BladeLeftCount", double(p.BladeLeftCount), 1},
        {"BladeRightCount", double(p.BladeRightCount), 1},
        {"BackCount (kept)", double(p.BackCount), 4},
        {"SpecialCount (kept)", double(p.SpecialCount), 1},
        {"blade X", g_blade.X, 304},
        {"blade Y", g_blade.Y, 395},
        {"blade Angle", g_blade.Angle, 0},
        {"blade Step", double(g_blade.Step), 0},
        {"blade Turn", double(g_blade.Turn), TurnIdle},
        {"background Phase", double(g_background.Phase), PhaseNormal},
        {"background Volume", g_background.Volume, 100},
        {"background Y (kept)", g_background.Y, 77 + 5.5},
        {"groups", double(g_groupCount), 0},
        {"bullets", double(g_bulletCount), 0},
    };
    // EXPECT_EQ on doubles is exact, which holds for these whole and half values.
    for (const Field& f : fields) EXPECT_EQ(f.got, f.want) << f.name;
    for (int i = 0; i < BladePointCount; ++i) {
        EXPECT_EQ(g_blade.Points[i].X, 320) << i;
        // The blade points stack upward from the player's Y: point 0 at 445 - 8 = 437, then 4 px
        // higher for each next point.
        EXPECT_EQ(g_blade.Points[i].Y, 445 - 4 * i - 8) << i;
        EXPECT_EQ(g_blade.Points[i].R, 8) << i;
    }
    for (const EnemyGroup& group : g_groups) {
        EXPECT_EQ(group.Active, 0);
        for (const Enemy& member : group.Members) EXPECT_EQ(member.State, EnemyDead);
    }
    // ASSERT stops at the first bullet still in use rather than reporting every one.
    for (const Bullet& bullet : g_bullets) ASSERT_EQ(bullet.State, BulletFree);

    const auto seeds = kd::CallsOf(kd::Op::SeedRandom);
    ASSERT_EQ(seeds.size(), 1u);
    EXPECT_EQ(seeds[0].i[0], 2026 + 12 + 14 + 10 + 0 + 59);
}

// Minutes and seconds of 0 and 59 or 1 and 58 give the same sum, 2121, so both starts seed alike.
TEST_F(TitleTest, EqualDateSumsSeedAlike) {
    const KitDateTime times[] = {{2026, 12, 14, 10, 0, 59}, {2026, 12, 14, 10, 1, 58}};
    std::vector<int> seeds;
    for (const KitDateTime& t : times) {
        kd::g.calls.clear();
        kd::g.dateTime = t;
        // StartNewGame is called directly here, with no title frame, so only its own recorded
        // calls are read.
        StartNewGame();
        seeds.push_back(kd::CallsOf(kd::Op::SeedRandom).at(0).i[0]);
    }
    EXPECT_EQ(seeds[0], seeds[1]);
}

TEST_F(TitleTest, NewGameStopsBothTracksBeforeTheStageMusic) {
    kd::g.randomScript = {1};
    StartNewGame();
    std::vector<std::string> sequence;
    for (const kd::Call& c : kd::g.calls) {
        // SetSoundVolume carries the handle in its second argument and the volume in its first;
        // the other operations carry the handle first.
        const int h = c.i[c.op == kd::Op::SetSoundVolume ? 1 : 0];
        // Any handle not named here reads as "other", so an unexpected sound still shows up in the
        // sequence.
        const std::string who = h == g_bgmMain          ? "main"
                                : h == g_bgmBoss        ? "boss"
                                : h == g_seLightning    ? "decide"
                                : h == g_voiceAttack[1] ? "voice"
                                                        : "other";
        if (c.op == kd::Op::PlaySound) sequence.push_back("play " + who + " " + std::to_string(c.i[1]));
        if (c.op == kd::Op::StopSound) sequence.push_back("stop " + who);
        if (c.op == kd::Op::SetSoundVolume) sequence.push_back("volume " + who + " " + std::to_string(c.i[0]));
    }
    // The voice and decide sounds play first. Both tracks then stop before the main track's volume
    // is set and it plays with 3 as its second argument.
    const std::vector<std::string> want = {"play voice 1", "play decide 1",   "stop main",
                                           "stop boss",    "volume main 255", "play main 3"};
    // The whole sequence is compared, so any extra play, stop or volume call fails the test.
    EXPECT_EQ(sequence, want);
}

}  // namespace
