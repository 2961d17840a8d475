/*
 * Names avenc_aac when MediaPipeline reports that element, and voaacenc otherwise.
 */
#include "AacEncoder.h"

#include "MediaPipeline.h"

const char *AacEncoder::factory() {
    return MediaPipeline::hasElement("avenc_aac") ? "avenc_aac" : "voaacenc";
}
