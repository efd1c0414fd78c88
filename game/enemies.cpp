/*
 * Loads one enemy template per type from text data files and runs the groups of enemies built from
 * them. LoadEnemyTypes reads each file through ReadLine and ReadValue, reports the first fault
 * through Fail into g_enemyDataError, and SetTemplateDefaults ties the template to its image and
 * its formation's think function. At run time SpawnEnemyGroup fills group slots, UpdateEnemyGroups
 * runs each live member's Think, ApplyEnemyDamage runs Damage on hit members, and ShowEnemyGroups
 * draws members and advances explosions. A group retires when its AliveCount reaches 0, and
 * CompactEnemyGroups then closes the gap.
 */
#include "game/enemies.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/background.h"
#include "game/boss.h"
#include "game/burst.h"
#include "game/formations.h"
#include "game/geometry.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/trig.h"
#include "kit/kit.h"

namespace {

// ---- The data files ----------------------------------------------------------

constexpr const char* EnemyFileFormat = "./data/enemy/enemy%d.txt";
constexpr int PathSize = 256;
constexpr int LineSize = 256;
// A line may hold 254 characters before its LF or CRLF.
constexpr int LineMaxChars = LineSize - 2;  // before the line end
// Each value is read from the thirteenth character on; the first twelve are a label that is never
// checked.
constexpr int LabelChars = 12;              // the value starts after these
// Far beyond any playable value, and small enough that nothing computed from
// it (the player's HP bar after a bullet, a hit circle's radius) leaves int.
constexpr double NumberLimit = 1.0e9;

// The names an explosion-sound line may hold; entry k selects g_seBurn[k].
const char* const BurnSoundNames[BurnSoundCount] = {
    "E_BURN0", "E_BURN1", "E_BURN2", "E_BURN3", "E_BURN4",
};

// What lines 2 to 10 hold, in file order.
enum LineValue {
    ValueKind,
    ValueHp,
    ValuePower,
    ValueDefence,
    ValueBurnSound,
    ValueHitR,
    ValueHitRSpecial,
    ValueSpReward,
    ValueScore,
};

// lineNo counts the lines read so far, so 0 means the fault came before any line was read, as when
// opening fails.
struct EnemyFile {
    FILE* file;
    const char* path;
    int lineNo;
};

// Always returns false, so readers can end with return Fail(...); the message is cut to fit
// g_enemyDataError and also written to stderr.
bool Fail(const EnemyFile& in, const char* reason) {
    if (in.lineNo > 0) {
        std::snprintf(g_enemyDataError, sizeof g_enemyDataError, "%s line %d: %s", in.path, in.lineNo, reason);
    } else {
        std::snprintf(g_enemyDataError, sizeof g_enemyDataError, "%s: %s", in.path, reason);
    }
    std::fprintf(stderr, "korvel: %s\n", g_enemyDataError);
    return false;
}

// Reads the next line without its line end (LF or CRLF). A line longer than
// the buffer is an error, never a shifted read of the next value.
bool ReadLine(EnemyFile& in, char (&line)[LineSize]) {
    in.lineNo += 1;
    int length = 0;
    bool sawAny = false;
    for (;;) {
        const int c = std::fgetc(in.file);
        if (c == EOF) {
            if (std::ferror(in.file)) return Fail(in, "cannot be read");
            if (!sawAny) return Fail(in, "missing line");
            // A last line without an LF still counts; only an end with nothing read is a missing
            // line.
            break;
        }
        sawAny = true;
        if (c == '\n') break;
        // The buffer takes one character past the limit so that a CR before the LF still fits: 254
        // characters plus CR store 255, the CR is dropped and the line passes, while 255
        // characters without a CR are refused below.
        if (length == LineMaxChars + 1) return Fail(in, "line too long");
        line[length++] = static_cast<char>(c);
    }
    if (length > 0 && line[length - 1] == '\r') --length;
    if (length > LineMaxChars) return Fail(in, "line too long");
    line[length] = '\0';
    return true;
}

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign and decimal digits; the digits end at the first other
// character. Values beyond int32 are refused.
bool ParseInteger(const EnemyFile& in, const char* text, int32_t* out) {
    const char* p = SkipBlanks(text);
    bool negative = false;
    // A sign is taken only once, so "+-5" is refused.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!IsDigit(*p)) return Fail(in, "value is not a number");
    long long value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // The bound admits 2147483648 so that "-2147483648" can be negated into range; an unsigned
        // "2147483648" passes this loop and fails the check after it.
        if (value > static_cast<long long>(INT32_MAX) + 1) return Fail(in, "value out of range");
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return Fail(in, "value out of range");
    *out = static_cast<int32_t>(value);
    return true;
}

// Optional sign, digits with an optional fraction, optional exponent. Only
// that span is converted, so no hexadecimal, "inf" or "nan" slips through.
bool ParseNumber(const EnemyFile& in, const char* text, double* out) {
    const char* start = SkipBlanks(text);
    const char* p = start;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    // Digits before and after the point count together, so ".5" and "5." pass and a bare "."
    // fails.
    for (; IsDigit(*p); ++p) ++digits;
    if (*p == '.') {
        ++p;
        for (; IsDigit(*p); ++p) ++digits;
    }
    if (digits == 0) return Fail(in, "value is not a number");
    // An exponent is taken only when digits follow it: "2e" and "2e+" both convert as 2.
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (IsDigit(*exponent)) {
            p = exponent;
            while (IsDigit(*p)) ++p;
        }
    }
    // strtod sees only the checked span, copied here; it is never longer than the line, so it
    // fits.
    char number[LineSize];
    const size_t length = static_cast<size_t>(p - start);
    std::memcpy(number, start, length);
    number[length] = '\0';
    const double value = std::strtod(number, nullptr);
    if (!std::isfinite(value)) return Fail(in, "value is not finite");
    if (std::fabs(value) > NumberLimit) return Fail(in, "value out of range");
    *out = value;
    return true;
}

bool ParseBurnSound(const EnemyFile& in, const char* text, int32_t* out) {
    for (int k = 0; k < BurnSoundCount; ++k) {
        // The whole rest of the line is compared, so blanks or any text after the name fail.
        if (std::strcmp(text, BurnSoundNames[k]) == 0) {
            *out = g_seBurn[k];
            return true;
        }
    }
    return Fail(in, "explosion sound is not E_BURN0 to E_BURN4");
}

bool ReadValue(EnemyFile& in, LineValue what, Enemy& type) {
    char line[LineSize];
    if (!ReadLine(in, line)) return false;
    if (static_cast<int>(std::strlen(line)) <= LabelChars) return Fail(in, "line holds no value");
    const char* value = line + LabelChars;
    switch (what) {
    case ValueKind: return ParseInteger(in, value, &type.Kind);
    case ValueHp:
        if (!ParseNumber(in, value, &type.Hp)) return false;
        // MaxHp keeps the starting HP for the bar; a value of 0 or below is refused.
        type.MaxHp = type.Hp;
        if (type.MaxHp <= 0.0) return Fail(in, "hit points must be above 0");
        return true;
    case ValuePower: return ParseNumber(in, value, &type.Power);
    case ValueDefence: return ParseNumber(in, value, &type.Defence);
    case ValueBurnSound: return ParseBurnSound(in, value, &type.BurnSound);
    case ValueHitR:
        if (!ParseNumber(in, value, &type.HitR)) return false;
        // HitRNow starts as the normal radius; ChooseHitRadius resets it on every shown frame.
        type.HitRNow = type.HitR;
        return true;
    case ValueHitRSpecial: return ParseNumber(in, value, &type.HitRSpecial);
    case ValueSpReward:
        if (!ParseNumber(in, value, &type.SpReward)) return false;
        if (type.SpReward < 0.0) return Fail(in, "SP reward must not be negative");
        return true;
    case ValueScore:
        if (!ParseInteger(in, value, &type.ScoreValue)) return false;
        if (type.ScoreValue < 0) return Fail(in, "score value must not be negative");
        return true;
    }
    return false;
}

void SetTemplateDefaults(Enemy& type, int n) {
    type.X = -1.0;
    type.Y = -1.0;
    type.ShakeX = 0.0;
    type.BaseX = -1.0;
    type.ShakePhase = 0.0;
    type.DamageStep = 0;
    type.Vx = -1.0;
    // W and H come from the image and let DrawEnemy and DrawHpBar centre the drawing on X and Y.
    type.Graph = &g_enemyGraphs[n];
    type.W = 0;
    type.H = 0;
    GetImageSize(g_enemyGraphs[n], &type.W, &type.H);
    type.BurstFrame = 0.0;
    type.State = EnemyAlive;
    type.Mode = ModeApproach;
    type.HitX = -1.0;
    type.HitY = -1.0;
    type.Frame = 0;
    type.BossTimer = 0;
    type.SweepCount = 0;
    type.ShotIndex = 0.0;
    // The type number also picks Think from g_formationThinks, so enemy file n goes with formation
    // entry n.
    type.Think = g_formationThinks[n];
    type.Damage = DamageEnemy;
    type.Draw = DrawEnemy;
}

bool LoadEnemyType(int n) {
    char path[PathSize];
    std::snprintf(path, sizeof path, EnemyFileFormat, n);
    EnemyFile in{OpenRegularFile(path), path, 0};
    if (!in.file) return Fail(in, "cannot be opened");
    Enemy type{};
    char heading[LineSize];
    // The first line is read and ignored; the nine values follow in LineValue order.
    bool ok = ReadLine(in, heading);
    for (int v = ValueKind; ok && v <= ValueScore; ++v) {
        ok = ReadValue(in, static_cast<LineValue>(v), type);
    }
    // The file is closed on success and on failure; after a failure g_enemyTypes[n] keeps its old
    // contents.
    std::fclose(in.file);
    if (!ok) return false;
    SetTemplateDefaults(type, n);
    g_enemyTypes[n] = type;
    return true;
}

// ---- Groups ------------------------------------------------------------------

constexpr double RemovalLine = KitScreenHeight;  // the bottom of the screen
constexpr int SpawnDrawMax = 10000;
// A draw below 500 with no group up, or below 2500 with one, spawns nothing this frame, so a
// second group comes less readily than a first.
constexpr int SpawnThresholdNone = 500;
constexpr int SpawnThresholdOne = 2500;
constexpr int RandomGroupSlots = 2;
constexpr int32_t BossScore = 100000;
// At 300 SP or more the formation draw uses the larger bound, which includes the chaser.
constexpr double ChaserSp = 300.0;
constexpr int OrdinaryFormationsMax = 3;  // without the chaser
constexpr int AllFormationsMax = 4;

constexpr double ShakeStep = GamePi / 4;  // eight steps a turn
constexpr double ShakeEnd = 2 * GamePi;
// ShakeX swings between -25.5 and 25.5 pixels.
constexpr double ShakeWidth = 25.5;
constexpr int HpBarHeight = 3;

void RetireGroup(EnemyGroup& group) {
    // With groups left, compaction moves each later active group one slot down, so the caller's
    // slot may now hold another group.
    group.Active = 0;
    g_groupCount -= 1;
    if (g_groupCount > 0) CompactEnemyGroups();
}

int FirstFreeSlot(int slots) {
    for (int s = 0; s < slots; ++s) {
        if (!g_groups[s].Active) return s;
    }
    return -1;
}

bool SpecialAttackRuns() { return g_player.Special != SpecialNone; }

// The radius the enemy is drawn with now and cut with in the next frame.
void ChooseHitRadius(Enemy& enemy) { enemy.HitRNow = SpecialAttackRuns() ? enemy.HitRSpecial : enemy.HitR; }

// Twenty frames of explosion, four on each burst image; then the enemy is
// gone.
void StepExplosion(Enemy& enemy) {
    if (enemy.State == EnemyExploding && AdvanceBurst(enemy.BurstFrame)) enemy.State = EnemyDead;
}

// A truncation toward zero that never meets a value outside int: the data
// files set some of the sizes drawn here.
int ToPixel(double v) {
    // NaN fails both tests and gives 0, minus infinity gives -1000000000 and plus infinity
    // 1000000000; in between the fraction is dropped, so -3.7 gives -3.
    if (!(v > -1e9)) return v < 0.0 ? -1000000000 : 0;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(v);
}

void DrawHpBar(const Enemy& enemy) {
    const int left = ToPixel(enemy.X) - enemy.W / 2;
    const int top = ToPixel(enemy.Y) - enemy.H / 2;
    // The bar fills the three rows above the image: red underneath, yellow for the HP left, and an
    // unfilled blue outline on top.
    DrawBox(left, top - HpBarHeight, left + enemy.W, top, GetColour(255, 0, 0), 1);
    // A MaxHp of 0 or a non-finite quotient shows an empty bar.
    const double filled = enemy.W * enemy.Hp / enemy.MaxHp;
    const int width = (enemy.MaxHp > 0.0 && std::isfinite(filled)) ? ToPixel(filled) : 0;
    DrawBox(left, top - HpBarHeight, left + width, top, GetColour(255, 255, 0), 1);
    DrawBox(left, top - HpBarHeight, left + enemy.W, top, GetColour(64, 64, 255), 0);
}

}  // namespace

bool LoadEnemyTypes() {
    for (int n = 0; n < EnemyTypeCount; ++n) {
        // Loading stops at the first failing file; the types before it stay loaded.
        if (!LoadEnemyType(n)) return false;
    }
    return true;
}

void ClearEnemyGroups() {
    g_groupCount = 0;
    for (EnemyGroup& group : g_groups) {
        group.Active = 0;
        for (Enemy& member : group.Members) member.State = EnemyDead;
    }
}

void UpdateEnemyGroups() {
    for (int s = 0; s < GroupSlotCount; ++s) {
        EnemyGroup& group = g_groups[s];
        if (!group.Active) continue;
        for (Enemy& member : group.Members) {
            if (member.State == EnemyDead) continue;
            member.Think(member);
            // A member that passes below the screen dies at once, with no explosion, SP or score,
            // unless its Kind is KindNeverRemoved.
            if (member.Y > RemovalLine && member.Kind != KindNeverRemoved) {
                member.State = EnemyDead;
                // Each death is counted once, because this loop and ShowEnemyGroups both skip
                // members that are already dead.
                group.AliveCount -= 1;
            }
        }
        if (group.AliveCount == 0) RetireGroup(group);
    }
}

void SpawnEnemyGroup() {
    // Random groups use only the first two slots and stop once the score reaches 100000; past
    // that, or with both slots taken, control falls through to the boss check.
    if (g_groupCount < RandomGroupSlots && g_player.Score < BossScore) {
        const int r = GetRandom(SpawnDrawMax);
        const int threshold = g_groupCount == 0 ? SpawnThresholdNone : SpawnThresholdOne;
        if (r < threshold) return;
        const int s = FirstFreeSlot(RandomGroupSlots);
        if (s < 0) return;
        g_groups[s].Active = 1;
        const int f = GetRandom(g_player.Sp >= ChaserSp ? AllFormationsMax : OrdinaryFormationsMax);
        g_formationInits[f](g_groups[s]);
        g_groupCount += 1;
        return;
    }
    // The boss comes only in PhaseBossMusic, and switching to PhaseBossFight keeps it from coming
    // twice.
    if (g_background.Phase != PhaseBossMusic) return;
    const int s = FirstFreeSlot(GroupSlotCount);
    if (s < 0) return;  // every slot taken: try again next frame
    g_groups[s].Active = 1;
    InitBoss(g_groups[s]);
    g_groupCount += 1;
    g_background.Phase = PhaseBossFight;
}

void ApplyEnemyDamage() {
    for (EnemyGroup& group : g_groups) {
        if (!group.Active) continue;
        for (Enemy& member : group.Members) {
            // Damage runs on every frame the member stays EnemyHit, which lets DamageEnemy spread
            // its shake over several frames.
            if (member.State == EnemyHit) member.Damage(member);
        }
    }
}

void ShowEnemyGroups(bool draws) {
    for (int s = 0; s < GroupSlotCount; ++s) {
        EnemyGroup& group = g_groups[s];
        // A retiring group pulls the next one into this slot; the pass goes on
        // with the next member number of whatever the slot holds now.
        for (int m = 0; m < GroupMemberCount; ++m) {
            if (!group.Active) break;
            Enemy& member = group.Members[m];
            if (member.State == EnemyDead) continue;
            // The radius is chosen before drawing, so the drawn circle and the next cut use the
            // same one.
            ChooseHitRadius(member);
            if (draws) member.Draw(member);
            StepExplosion(member);
            if (member.State != EnemyDead) continue;
            group.AliveCount -= 1;
            if (group.AliveCount == 0) RetireGroup(group);
        }
    }
}

void CompactEnemyGroups() {
    EnemyGroup packed[GroupSlotCount];
    int to = 0;
    for (const EnemyGroup& group : g_groups) {
        if (group.Active) packed[to++] = group;
    }
    for (; to < GroupSlotCount; ++to) {
        packed[to] = EnemyGroup{};
        // Slots left over are emptied and their members marked dead, so every pass skips them.
        for (Enemy& member : packed[to].Members) member.State = EnemyDead;
    }
    for (int s = 0; s < GroupSlotCount; ++s) g_groups[s] = packed[s];
}

void DrawEnemy(const Enemy& enemy) {
    if (enemy.State != EnemyDead) {
        const int halfW = enemy.W / 2;
        const int halfH = enemy.H / 2;
        // Only the image shakes; the hit circle, the HP bar and the burst stay at X.
        DrawImage(ToPixel(enemy.X - halfW + enemy.ShakeX), ToPixel(enemy.Y - halfH), enemy.Graph ? *enemy.Graph : -1,
                  1);
        if (g_showHitCircles) {
            DrawCircle(ToPixel(enemy.HitX), ToPixel(enemy.HitY), ToPixel(enemy.HitRNow), GetColour(255, 0, 0), 0, 1);
        }
        DrawHpBar(enemy);
    }
    if (enemy.State == EnemyExploding) {
        const int halfW = enemy.W / 2;
        const int halfH = enemy.H / 2;
        DrawStretchedImage(ToPixel(enemy.X - halfW), ToPixel(enemy.Y - halfH), ToPixel(enemy.X + halfW),
                           ToPixel(enemy.Y + halfH), BurstImage(enemy.BurstFrame), 1);
    }
}

void DamageEnemy(Enemy& enemy) {
    if (enemy.State != EnemyHit) return;
    // DamageStep 0 means the shake is still running: each call moves the phase by π/4 and returns,
    // and only the call that completes a full turn goes on to deal damage.
    if (enemy.DamageStep == 0) {
        enemy.ShakePhase += ShakeStep;
        enemy.ShakeX = GameSin(enemy.ShakePhase) * ShakeWidth;
        if (enemy.ShakePhase < ShakeEnd) return;
        enemy.ShakePhase = 0.0;
        enemy.DamageStep = 1;
    }
    // A special attack ignores defence: Attack 20 against Defence 15 deals 20 instead of 5.
    const double damage = SpecialAttackRuns() ? g_player.Attack : g_player.Attack - enemy.Defence;
    if (damage > 0.0) {
        enemy.Hp -= damage;
        // HP is clamped to 0, and SP and score are given only once, because State leaves EnemyHit
        // for EnemyExploding.
        if (enemy.Hp <= 0.0) {
            enemy.Hp = 0.0;
            PlaySound(enemy.BurnSound, KitPlayBack, 1);
            enemy.State = EnemyExploding;
            AddPlayerSp(g_player, enemy.SpReward);
            AddPlayerScore(g_player, enemy.ScoreValue);
            return;
        }
    }
    // Back within the blade's reach, also when the hit dealt no damage.
    enemy.ShakeX = 0.0;
    enemy.ShakePhase = 0.0;
    enemy.State = EnemyAlive;
    enemy.DamageStep = 0;
}
