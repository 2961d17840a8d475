#pragma once

class ReviewPlayback;

// Waits until `playback` has settled playing (or paused, when `playing` is false): its own state and its
// player's agree; false when that does not happen within `timeoutMs` or it has no player.
bool settlesPlaying(ReviewPlayback &playback, bool playing, int timeoutMs);
