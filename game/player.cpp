/*
 * Drives the player through a frame of play. ReadPlayerInput merges the keyboard, the first joypad
 * and the held set into hold counters and direction flags, and may launch the special attack by
 * spending SP. MovePlayer steers the player by those flags, and MoveSpecialAttack flies the
 * special instead; each drags the hit circle along. ShowPlayer draws the player through the
 * record's Draw pointer, steps the dying burst into the game-over scene and counts play time. It
 * then adds the hit circle, score and time on top.
 */
#include "game/player.h"

#include <cmath>
#include <cstdio>

#include "game/background.h"
#include "game/burst.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/sounds.h"
#include "game/title.h"
#include "input/padinput.h"

namespace {

// Step length in pixels per frame when only one axis is held.
constexpr double AxisSpeed = 7.0;
// Computed once at start; a diagonal step is 7 / sqrt(2) each way.
const double InitDiagonalDivisor = std::sqrt(2.0);
constexpr int BarRoom = 19;  // free rows under the image for the HP bar and SP
// The rise goes on while Y is at least this, so the character climbs well past the top edge before
// it dives.
constexpr double SpecialTopLimit = -128.0;
constexpr double SpecialRiseSpeed = -25.5;
constexpr double SpecialDiveSpeed = 25.5;
// The dive stops once Y passes 2 H + 640; with an H of 32, for example, that is 704.
constexpr double SpecialDiveExtra = 640.0;
constexpr double StartX = KitScreenWidth / 2;
constexpr double StartRowY = 445.0;
constexpr double StartSp = 250.0;
constexpr double StartAttack = 255.0;
constexpr double StartDefence = 128.0;
constexpr double HitRadius = 6.0;
constexpr double HitCircleDrop = 8.0;
constexpr int BarHeight = 3;
constexpr int TextSize = 256;
// The blade turns use the pad buttons six and seven places above KitPadButton0, and the special
// uses KitPadButton0 itself.
constexpr int PadBladeLeft = KitPadButton0 << 6;
constexpr int PadBladeRight = KitPadButton0 << 7;
constexpr int PadSpecial = KitPadButton0;

// item is a bit index into the held set, not a mask.
bool HeldBit(int32_t held, int item) { return (held & (1 << item)) != 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// No inertia: the speed is set anew each frame from the summed flags.
void SetSpeed(Player& player, int h, int v) {
    // 7 / 1.4142 gives about 4.95 per axis, so a diagonal step is as long as a straight one.
    const double diagonal = AxisSpeed / InitDiagonalDivisor;
    // h and v are sums of a -1/0 and a 0/1 flag, so opposite keys cancel to 0. h = -1 with v = 1
    // gives Vx about -4.95 and Vy about 4.95.
    const double each = (h != 0 && v != 0) ? diagonal : AxisSpeed;
    player.Vx = h * each;
    player.Vy = v * each;
}

void FollowWithHitCircle(Player& player) {
    // X takes the shake, so hits follow the drawn image; Y ignores it and sits HitCircleDrop below
    // the centre.
    player.HitX = player.X + player.ShakeX;
    player.HitY = player.Y + HitCircleDrop;
}

// SP shows as at least three digits, 8 pixels apart, just under the HP bar. The int cast
// truncates, so 42.7 SP shows as 042.
void DrawSpDigits(const Player& player, int hw, int hh) {
    char text[TextSize];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(player.Sp));
    for (int i = 0; text[i] != '\0'; ++i) {
        // Any character that is not a digit, such as a minus sign, is skipped rather than used as
        // a tile index.
        if (!IsDigit(text[i])) continue;
        DrawImage(static_cast<int>(player.X) - hw + 4 + 8 * i, static_cast<int>(player.Y) + hh + 5,
                  g_digitSmallGraphs[text[i] - '0'], 1);
    }
}

void DrawHpBar(const Player& player, int hw, int hh) {
    const int left = static_cast<int>(player.X) - hw;
    const int top = static_cast<int>(player.Y) + hh;
    // With W = 64, Hp = 128 and MaxHp = 255, the green part is 64 * 128 / 255 = 32.1, drawn 32
    // wide.
    const int green = static_cast<int>(player.W * player.Hp / player.MaxHp);
    // The green box covers the red one from the left, so red shows the HP lost. The blue box is
    // drawn last, over both.
    DrawBox(left, top, left + player.W, top + BarHeight, GetColour(255, 0, 0), 1);
    DrawBox(left, top, left + green, top + BarHeight, GetColour(0, 255, 0), 1);
    DrawBox(left, top, left + player.W, top + BarHeight, GetColour(64, 64, 255), 0);
}

void DrawBurst(const Player& player) {
    // The burst is stretched to twice the character's width and height, centred on its shaken
    // position.
    const double left = player.X + player.ShakeX - player.W;
    const double right = player.X + player.ShakeX + player.W;
    DrawStretchedImage(static_cast<int>(left), static_cast<int>(player.Y - player.H), static_cast<int>(right),
                       static_cast<int>(player.Y + player.H), BurstImage(player.BurstFrame), 1);
}

// The dying burst's step: the last one ends the game.
void StepBurst(Player& player) {
    // The burst advances only while the player is dying. The game ends only on the step
    // AdvanceBurst returns true for.
    if (player.State != PlayerDying || !AdvanceBurst(player.BurstFrame)) return;
    player.BurstFrame = 0.0;
    player.State = PlayerDead;
    StopTintMusic();
    g_scene = SceneGameOver;
}

// The play time runs until the stage is cleared.
void CountPlayTime(Player& player) {
    if (g_background.Phase != PhaseCleared) player.ElapsedFrames += 1.0;
}

void DrawHitCircle(const Player& player) {
    // Drawn only while the F2 toggle is on.
    if (!g_showHitCircles) return;
    DrawCircle(static_cast<int>(player.HitX), static_cast<int>(player.HitY), static_cast<int>(player.HitR),
               GetColour(0, 0, 255), 0, 1);
}

}  // namespace

// Stopping at INT32_MAX keeps a long hold from wrapping negative and later passing 1 again, which
// would repeat the press.
int32_t CountUp(int32_t counter) { return counter < INT32_MAX ? counter + 1 : counter; }

int32_t CountHold(int32_t counter, bool held) { return held ? CountUp(counter) : 0; }

void PlayRandomAttackVoice() { PlaySound(g_voiceAttack[GetRandom(VoiceAttackCount - 1)], KitPlayBack, 1); }

void StartPlayer(Player& player) {
    player.BladeLeftCount = 1;
    player.BladeRightCount = 1;
    player.X = StartX;
    player.Y = StartRowY;
    player.ShakeX = 0.0;
    player.ShakePhase = 0.0;
    player.Hp = player.MaxHp = PlayerMaxHp;
    player.Sp = StartSp;
    player.Attack = StartAttack;
    player.Defence = StartDefence;
    player.Vx = player.Vy = 0.0;
    // The circle is derived from X and ShakeX, so it is placed only after both are set.
    FollowWithHitCircle(player);
    player.HitR = HitRadius;
    player.State = PlayerNormal;
    player.Special = SpecialNone;
    player.Score = 0;
    player.BurstFrame = 0.0;
    player.ElapsedFrames = 0.0;
}

void ReadPlayerInput(Player& player) {
    GetKeyState(player.Keys);
    player.PadMask = GetJoypadBits(KitInputPad1);
    // g_heldCopy carries one bit per item index, read with HeldBit alongside the keys and the pad.
    const int32_t held = g_heldCopy;
    const uint8_t* keys = player.Keys;
    const int32_t pad = player.PadMask;

    player.BladeLeftCount =
        CountHold(player.BladeLeftCount, keys[KeyZ] || HeldBit(held, ItemBladeLeft) || (pad & PadBladeLeft));
    player.BladeRightCount =
        CountHold(player.BladeRightCount, keys[KeyC] || HeldBit(held, ItemBladeRight) || (pad & PadBladeRight));
    player.SpecialCount = CountHold(player.SpecialCount, keys[KeyX] || HeldBit(held, ItemDecide) || (pad & PadSpecial));

    const bool canAttack = player.State == PlayerNormal || player.State == PlayerHitShake;
    // The special starts only on the first held frame, and only with enough SP, no special already
    // flying, and the player normal or shaking. Holding the control does not repeat it.
    if (player.SpecialCount == 1 && player.Sp >= SpecialAttackCost && player.Special == SpecialNone && canAttack) {
        if (g_voiceOn) PlayRandomAttackVoice();
        PlaySound(g_sePowerUp, KitPlayBack, 1);
        player.Special = SpecialRising;
        // From the start value of 250, two specials can be launched, leaving 50.
        player.Sp -= SpecialAttackCost;
    }

    // Unlike the counters above, these are set anew each frame as plain -1/0 or 0/1 directions.
    player.MoveUp = (keys[KeyUp] || HeldBit(held, ItemUp) || (pad & KitPadUp)) ? -1 : 0;
    player.MoveDown = (keys[KeyDown] || HeldBit(held, ItemDown) || (pad & KitPadDown)) ? 1 : 0;
    player.MoveLeft = (keys[KeyLeft] || HeldBit(held, ItemLeft) || (pad & KitPadLeft)) ? -1 : 0;
    player.MoveRight = (keys[KeyRight] || HeldBit(held, ItemRight) || (pad & KitPadRight)) ? 1 : 0;

    player.F2Count = CountHold(player.F2Count, keys[KeyF2] != 0);
    // Testing for 1 flips the display once per press, not on every frame held.
    if (player.F2Count == 1) g_showHitCircles = g_showHitCircles ? 0 : 1;
}

void MovePlayer(Player& player) {
    // During a special, MoveSpecialAttack owns the position. A dying or dead player does not move.
    if (player.Special != SpecialNone) return;
    if (player.State == PlayerDying || player.State == PlayerDead) return;

    SetSpeed(player, player.MoveLeft + player.MoveRight, player.MoveUp + player.MoveDown);
    player.X += player.Vx;
    player.Y += player.Vy;

    // The clamps keep the whole image on screen and leave BarRoom rows below it. If H were 32 and
    // the screen 480 high, Y would stop at 480 - (16 + 19) = 445.
    const int hw = player.W >> 1;
    const int hh = player.H >> 1;
    if (player.X < hw) player.X = hw;
    if (player.Y < hh) player.Y = hh;
    if (player.X > KitScreenWidth - hw) player.X = KitScreenWidth - hw;
    if (player.Y > KitScreenHeight - (hh + BarRoom)) player.Y = KitScreenHeight - (hh + BarRoom);

    FollowWithHitCircle(player);
}

void MoveSpecialAttack(Player& player) {
    if (player.Special == SpecialNone) return;
    // X stays fixed for the whole special.
    player.Vx = 0.0;
    switch (player.Special) {
    case SpecialRising:
        // The step in which a phase ends still flies at the old speed.
        if (player.Y >= SpecialTopLimit)
            player.Vy = SpecialRiseSpeed;
        else
            player.Special = SpecialDiving;
        break;
    case SpecialDiving:
        if (player.Y <= 2.0 * player.H + SpecialDiveExtra)
            player.Vy = SpecialDiveSpeed;
        else
            player.Special = SpecialReturn;
        break;
    default:  // SpecialReturn: back on the start row at once
        player.Y = StartRowY;
        player.Vy = 0.0;
        player.Special = SpecialNone;
        break;
    }
    // The speed set in the branch is applied here. In the return case Vy is 0, so Y stays on the
    // start row.
    player.X += player.Vx;
    player.Y += player.Vy;
    FollowWithHitCircle(player);
}

void DrawScoreDisplay(int32_t score) {
    char text[TextSize];
    // The score is padded to six digits: 1234 shows as 001234. Each tile is 16 pixels right of the
    // last, from x = 4; longer scores just add tiles.
    std::snprintf(text, sizeof text, "%06d", static_cast<int>(score));
    for (int i = 0; text[i] != '\0'; ++i) {
        if (!IsDigit(text[i])) continue;
        DrawImage(4 + 16 * i, 0, g_digitScoreGraphs[text[i] - '0'], 1);
    }
}

void DrawTimeDisplay(double elapsedFrames) {
    char text[TextSize];
    // Frames become seconds at 60 a second with one decimal: 754 frames gives 12.566..., shown as
    // 12.6.
    std::snprintf(text, sizeof text, "%.1f", elapsedFrames / 60.0);
    for (int i = 0; text[i] != '\0'; ++i) {
        // The only non-digit "%.1f" yields here is the point, drawn with DigitPointTile.
        const int tile = IsDigit(text[i]) ? text[i] - '0' : DigitPointTile;
        DrawImage(4 + 16 * i, 36, g_digitTimeGraphs[tile], 1);
    }
}

void DrawPlayer(const Player& player) {
    if (player.State == PlayerDead) return;
    const int hw = player.W >> 1;
    const int hh = player.H >> 1;
    // Only the image is shifted by the shake; the bar and SP figures use the unshaken X.
    DrawImage(static_cast<int>(player.X + player.ShakeX) - hw, static_cast<int>(player.Y) - hh, *player.Graph, 1);
    DrawHpBar(player, hw, hh);
    DrawSpDigits(player, hw, hh);
    if (player.State == PlayerDying) DrawBurst(player);
}

void ShowPlayer(Player& player, bool draws) {
    // The hit circle goes with the character: also in the frame in which the
    // burst ends, after the music has stopped.
    const bool shown = player.State != PlayerDead;
    if (draws) player.Draw(player);
    StepBurst(player);
    CountPlayTime(player);
    // The updates above still run when nothing is drawn, so the burst and the time advance on
    // undrawn frames too.
    if (!draws) return;
    if (shown) DrawHitCircle(player);
    DrawScoreDisplay(player.Score);
    DrawTimeDisplay(player.ElapsedFrames);
}

void AddPlayerSp(Player& player, double amount) {
    player.Sp += amount;
    if (player.Sp > PlayerSpMax) player.Sp = PlayerSpMax;
}

void AddPlayerScore(Player& player, int32_t amount) {
    // Comparing against INT32_MAX - amount keeps the test itself from overflowing. A score of
    // 2147483000 plus 1000 saturates at 2147483647.
    if (amount > 0 && player.Score > INT32_MAX - amount) {
        player.Score = INT32_MAX;
        return;
    }
    player.Score += amount;
}
