// The replay of a game still being played, written as the game goes so that a crash or a kill
// leaves it behind, and what such a file holds read back as a replay that was cut off.
//
// The stream is a replay's header (with ticks and frames 0 and REPLAY_STREAM_LENGTH for the
// records' length), then batches of the records the game gained since the last batch, each closed
// by a sync record saying where the game stood. A file cut anywhere is good up to its last sync.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "res/replay_file.h"

constexpr uint32_t REPLAY_STREAM_LENGTH = 0xFFFFFFFF;

// How much of a recording the batches so far hold.
struct ReplayStreamCursor {
    size_t wordRun = 0, frameRun = 0, checks = 0;
    uint32_t wordUsed = 0, frameUsed = 0;   // of the run the last batch ended in
};

std::vector<uint8_t> EncodeReplayStreamHeader(const ReplayData& recording);
// The records `recording` gained since `cursor` and a sync record with `score`, the game's score
// now; the cursor moves past them. Called between frames, where words, frames and checks agree.
std::vector<uint8_t> EncodeReplayStreamBatch(const ReplayData& recording, int32_t score, ReplayStreamCursor* cursor);
// The stream's game up to its last good sync record, as a replay that ended REPLAY_END_CUT with
// that record's score. 0, or -1 with *error: not a stream, or not one sync record to go by.
int RecoverReplayStream(const uint8_t* data, size_t size, ReplayData* out, std::string* error);
