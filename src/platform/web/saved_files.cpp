// A page keeps the settings, state and levels folders in the browser's storage (IndexedDB through
// emscripten's IDBFS), and hands screenshots and replays to the player as downloads.
#include <emscripten.h>

#include <string>

#include "platform/system.h"

// Mounts IndexedDB over each folder and waits (ASYNCIFY) until what the browser kept is in them.
// The levels folder is kept too: a level file the page is given goes there.
EM_ASYNC_JS(int, vx_load_saved_folders, (const char* settings, const char* state, const char* levels), {
    var folders = [UTF8ToString(settings), UTF8ToString(state), UTF8ToString(levels)].filter(function(f) {
        return f.length > 0;
    });
    try {
        folders.forEach(function(folder) {
            FS.mkdirTree(folder);
            FS.mount(IDBFS, {}, folder);
        });
    } catch (e) {
        return 1;
    }
    // The page lists the replays of the state folder's "replays" (DefaultReplayFolder), and saves
    // what it changes there (web/replays.js) the way the game does.
    Module.vxReplayFolder = UTF8ToString(state) + '/replays';
    // A level file dropped or picked on the page is kept in the levels folder, where the options
    // screen's Game page and --level find it by its name.
    Module.vxLevelsFolder = UTF8ToString(levels);
    window.vxDropHandlers = window.vxDropHandlers || {};
    window.vxDropHandlers['.fmp'] = function(file, bytes) {
        var name = String(file.name).replace(/[^A-Za-z0-9._-]/g, '_').slice(0, 120);
        try {
            FS.mkdirTree(Module.vxLevelsFolder);
            FS.writeFile(Module.vxLevelsFolder + '/' + name, bytes);
        } catch (e) {
            if (window.showStatus) showStatus('The level ' + name + ' cannot be kept: ' + e);
            return;
        }
        Module.vxSaveFolders();
        if (window.showStatus) showStatus('The level ' + name + ' is kept: choose it on the Game page of the options');
    };
    // Writes the folders back to IndexedDB; a change made while a save is under way is saved after it.
    Module.vxSaveFolders = function() {
        var saver = Module.vxSaver || (Module.vxSaver = {busy: false, again: false});
        if (saver.busy) {
            saver.again = true;
            return;
        }
        saver.busy = true;
        FS.syncfs(false, function finished(error) {
            if (error) console.warn('vexmire: warning: the browser did not keep the saved files: ' + error);
            if (saver.again) {
                saver.again = false;
                FS.syncfs(false, finished);
                return;
            }
            saver.busy = false;
            Module.vxSaves = (Module.vxSaves || 0) + 1;   // for the page's tests
            if (window.vxReplays) window.vxReplays.refresh();
        });
    };
    return await new Promise(function(done) {
        FS.syncfs(true, function(error) {
            if (!error && window.vxReplays) window.vxReplays.refresh();
            done(error ? 2 : 0);
        });
    });
});

EM_JS(void, vx_save_saved_folders, (), {
    if (Module.vxSaveFolders) Module.vxSaveFolders();
});

// The page's own script shows the file to the player (Module.offerFile in index.html).
EM_JS(void, vx_offer_to_player, (const char* path, int atOnce), {
    if (Module.offerFile) Module.offerFile(UTF8ToString(path), atOnce != 0);
});

bool LoadSavedFolders(std::string* error) {
    switch (vx_load_saved_folders(SettingsFolder().c_str(), StateFolder().c_str(), LevelsFolder().c_str())) {
    case 0: return true;
    case 1: *error = "the browser's storage cannot be mounted"; return false;
    default: *error = "the browser's storage cannot be read (is it turned off for this site?)"; return false;
    }
}

void SavedFoldersChanged() { vx_save_saved_folders(); }

void OfferToPlayer(const std::string& path, bool atOnce) { vx_offer_to_player(path.c_str(), atOnce ? 1 : 0); }
