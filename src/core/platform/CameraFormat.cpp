/*
 * Reduces each raw or JPEG offer of a camera to one fixed format, ranks the results and returns
 * the best as caps. Structures are passed along as plain pointers, so each one is either freed
 * here or handed to the returned caps.
 */
#include "CameraFormat.h"

#include <QtGlobal>

#include <tuple>

namespace {

struct Candidate {
    GstStructure *format = nullptr;
    bool fullHd = false;
    bool smooth = false;
    qint64 area = 0;
    double rate = 0;
    bool raw = false;

    // Tuples compare from left to right, so a smooth rate outweighs any size: 1280×720 at 30 beats
    // 1920×1080 at 5.
    auto rank() const { return std::make_tuple(smooth, fullHd, area, rate, raw); }
};

bool acceptsFullHd(const GstStructure *format) {
    // Intersecting with a probe handles fixed values, ranges and lists alike. The probe names only
    // the size, so other fields of the offer cannot rule it out.
    GstStructure *fullHd = gst_structure_new(gst_structure_get_name(format), "width", G_TYPE_INT, 1920,
                                             "height", G_TYPE_INT, 1080, nullptr);
    const bool fits = gst_structure_can_intersect(format, fullHd);
    gst_structure_free(fullHd);
    return fits;
}

// One fixed format out of an offer that may hold ranges and lists, as near full HD at 30 frames a second as
// the offer allows.
Candidate fixate(const GstStructure *offer) {
    Candidate candidate;
    const char *name = gst_structure_get_name(offer);
    candidate.raw = g_str_equal(name, "video/x-raw");
    candidate.fullHd = acceptsFullHd(offer);

    GstStructure *format = gst_structure_copy(offer);
    // Fixing works on a copy, because the offer belongs to the caller's caps.
    gst_structure_fixate_field_nearest_int(format, "width", 1920);
    gst_structure_fixate_field_nearest_int(format, "height", 1080);
    gst_structure_fixate_field_nearest_fraction(format, "framerate", 30, 1);
    int width = 0, height = 0, rateN = 0, rateD = 1;
    gst_structure_get_int(format, "width", &width);
    gst_structure_get_int(format, "height", &height);
    gst_structure_get_fraction(format, "framerate", &rateN, &rateD);

    // The result is built from nothing, so only the fields set below constrain the camera. Sizes
    // or rates that could not be read stay zero and are left out.
    candidate.format = gst_structure_new_empty(name);
    if (width > 0 && height > 0)
        gst_structure_set(candidate.format, "width", G_TYPE_INT, width, "height", G_TYPE_INT, height,
                          nullptr);
    if (rateN > 0 && rateD > 0)
        gst_structure_set(candidate.format, "framerate", GST_TYPE_FRACTION, rateN, rateD, nullptr);
    // A list of pixel formats is not a string, so it yields null here and the field stays open.
    if (const char *pixels = gst_structure_get_string(offer, "format"))
        gst_structure_set(candidate.format, "format", G_TYPE_STRING, pixels, nullptr);
    gst_structure_free(format);

    candidate.area = qint64(width) * height;
    candidate.rate = rateD > 0 ? double(rateN) / rateD : 0;
    // A camera that names no rate is taken at its word that it delivers video.
    candidate.smooth = rateN == 0 || candidate.rate >= CameraFormat::smoothFrameRate;
    return candidate;
}

} // namespace

GstCaps *CameraFormat::choose(const GstCaps *available) {
    Candidate best;
    const guint count = available ? gst_caps_get_size(available) : 0;
    for (guint i = 0; i < count; ++i) {
        const GstStructure *offer = gst_caps_get_structure(available, i);
        if (!gst_structure_has_name(offer, "video/x-raw") && !gst_structure_has_name(offer, "image/jpeg"))
            continue;
        Candidate candidate = fixate(offer);
        // The comparison is strict, so the earlier of two equal offers stays. The swap leaves the
        // loser in `candidate`, to be freed below.
        if (!best.format || candidate.rank() > best.rank())
            std::swap(best, candidate);
        if (candidate.format)
            gst_structure_free(candidate.format);
    }
    if (!best.format)
        return gst_caps_new_any();
    GstCaps *caps = gst_caps_new_empty();
    // The caps take ownership of the structure, so it must not be freed here.
    gst_caps_append_structure(caps, best.format);
    return caps;
}
