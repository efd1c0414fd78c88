// The sound worker thread: decodes the queued Ogg files in load order, then
// fills the rings of the streamed plays, and sleeps until woken.
#include "kit/sound_internal.h"

// Shared with the mixer and the callers: the queue is a ring of KitMaxSounds loads at head, count
// long, guarded by mutex, and busy, serving and held also change only under it.
KitSoundWorker g_kitWorker;

// Each semaphore post lets the worker take every queued load, then make one pass over the streams;
// a hold stops the loads but still reaches KitServeStreams, which returns at once while held.
static int SDLCALL WorkerMain(void*) {
    while (!g_kitWorker.quit.load()) {
        SDL_SemWait(g_kitWorker.wake);
        for (;;) {
            SDL_LockMutex(g_kitWorker.mutex);
            if (g_kitWorker.quit.load() || g_kitWorker.count == 0 || g_kitWorker.held) {
                SDL_UnlockMutex(g_kitWorker.mutex);
                break;
            }
            // The load is copied out before unlocking, so KitQueueLoad may reuse its slot while it
            // decodes.
            KitOggLoad load = g_kitWorker.queue[g_kitWorker.head];
            g_kitWorker.head = (g_kitWorker.head + 1) % KitMaxSounds;
            g_kitWorker.count--;
            // Set before unlocking, so waiters never see an empty queue while a decode is still
            // running.
            g_kitWorker.busy = 1;
            SDL_UnlockMutex(g_kitWorker.mutex);
            KitFinishLoad(&load);
            SDL_LockMutex(g_kitWorker.mutex);
            g_kitWorker.busy = 0;
            SDL_CondBroadcast(g_kitWorker.changed);
            SDL_UnlockMutex(g_kitWorker.mutex);
        }
        KitServeStreams();
    }
    return 0;
}

void KitWakeWorker() {
    if (g_kitWorker.wake) SDL_SemPost(g_kitWorker.wake);
}

// The semaphore is taken away under the sound lock before it is destroyed, so the mixer cannot
// post to a destroyed one.
static void DestroyWorkerSync() {
    KitSoundLock();
    SDL_sem* wake = g_kitWorker.wake;
    g_kitWorker.wake = nullptr;  // the mixer posts no more
    KitSoundUnlock();
    if (wake) SDL_DestroySemaphore(wake);
    if (g_kitWorker.changed) SDL_DestroyCond(g_kitWorker.changed);
    if (g_kitWorker.mutex) SDL_DestroyMutex(g_kitWorker.mutex);
    if (g_kitRequestMutex) SDL_DestroyMutex(g_kitRequestMutex);
    g_kitWorker.changed = nullptr;
    g_kitWorker.mutex = nullptr;
    g_kitRequestMutex = nullptr;
}

// Returns 1 when the worker runs; on any failed create everything made is destroyed, 0 is
// returned, and KitQueueLoad then decodes on the caller's thread.
int KitStartWorker() {
    if (g_kitWorker.thread) return 1;
    g_kitWorker.quit.store(0);
    g_kitWorker.mutex = SDL_CreateMutex();
    g_kitWorker.changed = SDL_CreateCond();
    g_kitRequestMutex = SDL_CreateMutex();
    SDL_sem* wake = SDL_CreateSemaphore(0);
    KitSoundLock();
    g_kitWorker.wake = wake;
    KitSoundUnlock();
    if (g_kitWorker.mutex && g_kitWorker.changed && g_kitRequestMutex && wake)
        g_kitWorker.thread = SDL_CreateThread(WorkerMain, "kit sound worker", nullptr);
    if (g_kitWorker.thread) return 1;
    DestroyWorkerSync();
    return 0;
}

void KitStopWorker() {
    if (g_kitWorker.thread) {
        // quit is set before the post, so the woken worker leaves both of its loops.
        g_kitWorker.quit.store(1);
        SDL_SemPost(g_kitWorker.wake);
        SDL_WaitThread(g_kitWorker.thread, nullptr);
        DestroyWorkerSync();
        g_kitWorker.quit.store(0);  // as at the start: a decode without the worker runs to its end
    }
    // Loads still queued are never decoded: each file is closed and its slot set to silent.
    for (int i = 0; i < g_kitWorker.count; i++) {
        const KitOggLoad& load = g_kitWorker.queue[(g_kitWorker.head + i) % KitMaxSounds];
        KitCloseOgg(load.file);
        g_kitSoundStates[load.slot].store(KitSoundSilent, std::memory_order_release);
    }
    g_kitWorker.thread = nullptr;
    g_kitWorker.head = 0;
    g_kitWorker.count = 0;
    g_kitWorker.busy = 0;
    g_kitWorker.serving = 0;
    g_kitWorker.held = 0;
}

void KitQueueLoad(const KitOggLoad* load) {
    if (!g_kitWorker.thread) {
        KitFinishLoad(load);
        return;
    }
    SDL_LockMutex(g_kitWorker.mutex);
    g_kitWorker.queue[(g_kitWorker.head + g_kitWorker.count) % KitMaxSounds] = *load;
    g_kitWorker.count++;
    SDL_UnlockMutex(g_kitWorker.mutex);
    KitWakeWorker();
}

// ---- Holding and waiting (tests) --------------------------------------------------------
// A hold waits for the rings being filled, so no play asked for after it is
// served before the release.
void KitHoldSoundLoads(int held) {
    // Before the worker starts there is nothing to wait for, so the flag is just set.
    if (!g_kitWorker.mutex) {
        g_kitWorker.held = held != 0;
        return;
    }
    SDL_LockMutex(g_kitWorker.mutex);
    g_kitWorker.held = held != 0;
    while (g_kitWorker.held && g_kitWorker.serving) SDL_CondWait(g_kitWorker.changed, g_kitWorker.mutex);
    SDL_UnlockMutex(g_kitWorker.mutex);
    KitWakeWorker();
}

void KitWaitForSoundLoads() {
    if (!g_kitWorker.thread) return;
    SDL_LockMutex(g_kitWorker.mutex);
    // Clearing the hold first lets the queue drain; the wait ends when no load is queued or
    // decoding.
    g_kitWorker.held = 0;
    SDL_UnlockMutex(g_kitWorker.mutex);
    KitWakeWorker();
    SDL_LockMutex(g_kitWorker.mutex);
    while (g_kitWorker.count > 0 || g_kitWorker.busy) SDL_CondWait(g_kitWorker.changed, g_kitWorker.mutex);
    SDL_UnlockMutex(g_kitWorker.mutex);
}
