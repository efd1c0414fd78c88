/*
 * Folds the whole game state into one 64-bit hash, which the recording compares frame by frame.
 * DigestGameState walks the scene and menu state, the player, the blade, the background and stars,
 * the bullet pool, the enemy templates and groups, the loaded asset handles and the pad input,
 * always in that order, and feeds every field to one Digest. Doubles go in by their bit patterns,
 * and function pointers go in as small numbers from FunctionId rather than as addresses, so the
 * result repeats from run to run. Reordering, adding or dropping any field changes every hash that
 * follows.
 */
#include "tests/game/state_digest.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "game/background.h"
#include "game/blade.h"
#include "game/boss.h"
#include "game/bullets.h"
#include "game/endscenes.h"
#include "game/enemies.h"
#include "game/formations.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/init.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/state.h"
#include "game/title.h"
#include "input/padinput.h"

namespace {

// Each input word is xored into h, multiplied by the 64-bit FNV prime, and then has its high bits
// folded down.
struct Digest {
    uint64_t h = 0x6A09E667F3BCC908ull;

    // The shift by 29 carries the high bits, which the multiply mixes best, into the low bits that
    // the next multiply spreads upward again.
    void Word(uint64_t v) {
        h = (h ^ v) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    // Negative values go in as their two's-complement bits, so -1 becomes a word of all ones.
    void Int(int64_t v) { Word(static_cast<uint64_t>(v)); }
    // The exact bit pattern counts, so 0.0 and -0.0 hash differently, and so would any change in
    // the last bit of a result.
    void Real(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Word(bits);
    }
    // The length goes in first, so bytes {1,2} then {3} and bytes {1} then {2,3} give different
    // hashes.
    void Bytes(const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        Word(n);
        for (size_t i = 0; i < n; ++i) Word(p[i]);
    }
    // A handle reference by the handle it holds; none as a value no handle has.
    void Handle(const int32_t* graph) { Int(graph ? *graph : INT64_MIN); }
};

// Every function a record may point at, by a fixed number.
template <typename F>
int64_t FunctionId(F f, std::initializer_list<std::common_type_t<F>> known) {
    // A null pointer is always 0, whatever the list holds.
    if (!f) return 0;
    // Ids count from 1 in the list's order; in the Think list below, ThinkSwoop is 4. Reordering a
    // list changes the hashes even though the game does not change.
    int64_t id = 1;
    for (F k : known) {
        if (k == f) return id;
        ++id;
    }
    return -1;  // a function the digest does not know: the recording fails loudly
}

// These fields go in one after the other in this fixed order; swapping two of them changes the
// hash.
void Players(Digest& d, const Player& p) {
    d.Real(p.Hp);
    d.Real(p.MaxHp);
    d.Real(p.Sp);
    d.Real(p.Attack);
    d.Real(p.Defence);
    d.Real(p.X);
    d.Real(p.Y);
    d.Real(p.ShakeX);
    d.Real(p.ShakePhase);
    d.Real(p.Vx);
    d.Real(p.Vy);
    d.Handle(p.Graph);
    d.Int(p.W);
    d.Int(p.H);
    // The loop's exit request counts as F12 held, which it once was.
    uint8_t keys[sizeof p.Keys];
    std::memcpy(keys, p.Keys, sizeof keys);
    // The OR goes into a copy, so the player's own key array stays unchanged.
    keys[KeyF12] |= g_run.quitRequested;
    d.Bytes(keys, sizeof keys);
    d.Int(p.PadMask);
    d.Int(p.BladeLeftCount);
    d.Int(p.BladeRightCount);
    d.Int(p.SpecialCount);
    d.Int(p.MoveUp);
    d.Int(p.MoveDown);
    d.Int(p.MoveLeft);
    d.Int(p.MoveRight);
    d.Int(p.BackCount);
    d.Int(p.F2Count);
    d.Int(p.State);
    d.Int(p.Special);
    d.Real(p.HitX);
    d.Real(p.HitY);
    d.Real(p.HitR);
    d.Real(p.BurstFrame);
    d.Int(p.Score);
    d.Real(p.ElapsedFrames);
    // With a single known function this yields 0 for null, 1 for that function and -1 for anything
    // else.
    d.Int(FunctionId(p.Input, {ReadPlayerInput}));
    d.Int(FunctionId(p.Move, {MovePlayer}));
    d.Int(FunctionId(p.SpecialMove, {MoveSpecialAttack}));
    d.Int(FunctionId(p.Draw, {DrawPlayer}));
}

void Blades(Digest& d, const Blade& b) {
    d.Real(b.X);
    d.Real(b.Y);
    d.Real(b.Angle);
    d.Int(b.Step);
    d.Int(b.Turn);
    d.Handle(b.Graph);
    d.Int(b.W);
    d.Int(b.H);
    // Every entry of Points goes in, whatever the blade is doing.
    for (const BladePoint& p : b.Points) {
        d.Real(p.X);
        d.Real(p.Y);
        d.Real(p.R);
    }
    d.Int(FunctionId(b.Update, {UpdateBlade}));
    d.Int(FunctionId(b.Draw, {DrawBlade}));
}

void Backgrounds(Digest& d) {
    const Background& b = g_background;
    d.Real(b.X);
    d.Real(b.Y);
    d.Real(b.Speed);
    d.Handle(b.Graph);
    d.Int(b.Phase);
    d.Real(b.Volume);
    d.Int(FunctionId(b.Update, {UpdateBackground}));
    d.Int(FunctionId(b.Draw, {DrawBackground}));
    // Every star in the array is hashed, not only those on the screen.
    for (const Star& s : g_stars) {
        d.Real(s.X);
        d.Real(s.Y);
        d.Real(s.Speed);
        d.Real(s.Scale);
        d.Int(s.Colour);
    }
    d.Int(g_backgroundBrightness);
}

void Bullets(Digest& d) {
    // Free slots are hashed too, so values left behind in a freed bullet still count.
    for (const Bullet& b : g_bullets) {
        d.Real(b.X);
        d.Real(b.Y);
        d.Real(b.Vx);
        d.Real(b.Vy);
        d.Int(b.Kind);
        d.Real(b.Power);
        d.Handle(b.Graph);
        d.Int(b.State);
        d.Real(b.R);
        d.Real(b.BurstFrame);
    }
    d.Int(g_bulletCount);
}

void Enemies(Digest& d, const Enemy& e) {
    d.Real(e.Dir);
    d.Int(e.Kind);
    d.Real(e.Hp);
    d.Real(e.MaxHp);
    d.Real(e.Power);
    d.Real(e.Defence);
    d.Real(e.X);
    d.Real(e.Y);
    d.Real(e.ShakeX);
    d.Real(e.BaseX);
    d.Real(e.BaseYOffset);
    d.Real(e.ShakePhase);
    d.Int(e.DamageStep);
    d.Real(e.Vx);
    d.Handle(e.Graph);
    d.Real(e.BurstFrame);
    d.Int(e.W);
    d.Int(e.H);
    d.Int(e.BurnSound);
    d.Int(e.State);
    d.Int(e.Mode);
    d.Real(e.HitX);
    d.Real(e.HitY);
    d.Real(e.HitR);
    d.Real(e.HitRSpecial);
    d.Real(e.HitRNow);
    d.Real(e.SpReward);
    d.Int(e.Frame);
    d.Int(e.BossTimer);
    d.Int(e.SweepCount);
    d.Real(e.ShotIndex);
    d.Int(e.ScoreValue);
    d.Int(FunctionId(e.Think, {ThinkVFormation, ThinkWaveColumn, ThinkFastColumn, ThinkSwoop, ThinkChaser, ThinkBoss}));
    d.Int(FunctionId(e.Damage, {DamageEnemy}));
    d.Int(FunctionId(e.Draw, {DrawEnemy}));
}

void Groups(Digest& d) {
    // The templates go in first, then every group slot, including inactive ones and their dead
    // members.
    for (const Enemy& type : g_enemyTypes) Enemies(d, type);
    for (const EnemyGroup& group : g_groups) {
        for (const Enemy& member : group.Members) Enemies(d, member);
        d.Int(group.AliveCount);
        d.Int(group.MemberCount);
        d.Int(group.Active);
    }
    d.Int(g_groupCount);
    d.Int(g_driftState);
}

void Scenes(Digest& d) {
    d.Int(g_scene);
    d.Int(g_frameCount);
    d.Int(g_fpsStart);
    d.Real(g_fps);
    d.Int(g_heldCopy);
    for (const MenuItem& item : g_menu) {
        d.Int(item.X);
        d.Int(item.Y);
        // The whole text buffer is hashed, including any bytes after the string's end.
        d.Bytes(item.Text, sizeof item.Text);
    }
    d.Int(g_menuSelection);
    d.Int(g_voiceOn);
    d.Int(g_showHitCircles);
    d.Int(g_clearFrames);
}

void Assets(Digest& d) {
    // The handle numbers themselves go in, so a load that returns a different handle changes the
    // hash.
    for (int32_t font : {g_fontTitle, g_fontFooter, g_fontMenu, g_fontBanner, g_fontText}) d.Int(font);
    for (int32_t image : {g_playerGraph, g_bladeGraph, g_charaGraph, g_backgroundGraph, g_iconZGraph, g_iconXGraph,
                          g_iconCGraph, g_iconArrowsGraph, g_iconEscGraph, g_padIconGraph}) {
        d.Int(image);
    }
    // Each of the three sheets contributes exactly DigitTileCount entries.
    for (const int32_t* sheet : {g_digitSmallGraphs, g_digitScoreGraphs, g_digitTimeGraphs}) {
        for (int k = 0; k < DigitTileCount; ++k) d.Int(sheet[k]);
    }
    for (int32_t image : g_enemyGraphs) d.Int(image);
    for (int32_t image : g_burnGraphs) d.Int(image);
    for (int32_t image : g_bulletGraphs) d.Int(image);
    for (int32_t sound :
         {g_seCrash, g_seLightning, g_seSwing, g_sePowerUp, g_seHurt, g_seDeath, g_seLaser, g_bgmMain, g_bgmBoss}) {
        d.Int(sound);
    }
    for (int32_t sound : g_seBurn) d.Int(sound);
    for (int32_t sound : g_voiceAttack) d.Int(sound);
    for (int32_t sound : g_voiceDamage) d.Int(sound);
    for (int32_t sound : g_voiceLose) d.Int(sound);
}

// Every one of the MaxPads pads is hashed, whether or not it is connected.
void PadStates(Digest& d, const PadDirectState (&pads)[MaxPads]) {
    for (const PadDirectState& pad : pads) {
        for (int32_t axis : {pad.X, pad.Y, pad.Z, pad.Rx, pad.Ry, pad.Rz, pad.Slider[0], pad.Slider[1]}) d.Int(axis);
        for (uint32_t pov : pad.POV) d.Int(pov);
        d.Bytes(pad.Buttons, sizeof pad.Buttons);
    }
}

void PadInput(Digest& d) {
    for (const KeyAssignment& k : g_keyAssignment) {
        d.Int(k.PadNo);
        d.Int(k.DirectInputType);
        d.Int(k.SubInfo0);
        d.Int(k.SubInfo1);
    }
    PadStates(d, g_padState);
    PadStates(d, g_padBaseline);
    d.Bytes(g_keyState, sizeof g_keyState);
    d.Bytes(g_keyBaseline, sizeof g_keyBaseline);
    d.Int(g_heldMask);
    // padsetup's current item was hashed here while it lived in input/; it is
    // 0 all through the game, and the 0 stays so that the recorded lines do.
    d.Int(0);
}

}  // namespace

// Each part is fed in strictly in this order; the hash depends on that order.
uint64_t DigestGameState() {
    Digest d;
    Scenes(d);
    Players(d, g_player);
    Blades(d, g_blade);
    Backgrounds(d);
    Bullets(d);
    Groups(d);
    Assets(d);
    PadInput(d);
    return d.h;
}
