#pragma once

class VideoPreview;

// Waits until `preview` has shown `seconds` of pictures, by the pictures' own times; false when that does not
// happen within `timeoutMs` or the preview has no sink.
bool showsPictures(VideoPreview &preview, double seconds, int timeoutMs);
