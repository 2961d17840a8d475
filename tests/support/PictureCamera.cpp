/*
 * Turns a still picture into a GStreamer source and stages a camera's refusals around it.
 * makeSource() goes through the knobs in a fixed order: the gate, then missing, then openError,
 * each before a source exists. The busy and failAfterFrames cases instead attach a buffer probe to
 * the finished source, so the error arrives while it streams.
 */
#include "PictureCamera.h"

#include "MediaError.h"
#include "MediaSources.h"
#include "TestSupport.h"

#include <QCoroFuture>

namespace {

struct Failure {
    int framesLeft;
    GQuark domain;
    int code;
    const char *message;
};

// Posts the failure as the source's own error once its frames run out, and drops the frames from then on.
GstPadProbeReturn failWhenDue(GstPad *pad, GstPadProbeInfo *, gpointer data) {
    auto *failure = static_cast<Failure *>(data);
    // With framesLeft at 2, two buffers pass, the third posts the error and is dropped, and -1
    // then drops the rest without a second message.
    if (failure->framesLeft > 0) {
        --failure->framesLeft;
        return GST_PAD_PROBE_OK;
    }
    if (failure->framesLeft == 0) {
        failure->framesLeft = -1;
        GstElement *source = gst_pad_get_parent_element(pad);
        gst_element_message_full(source, GST_MESSAGE_ERROR, failure->domain, failure->code,
                                 g_strdup(failure->message), nullptr, __FILE__, GST_FUNCTION, __LINE__);
        gst_object_unref(source);
    }
    return GST_PAD_PROBE_DROP;
}

void freeFailure(gpointer data) {
    delete static_cast<Failure *>(data);
}

} // namespace

PictureCamera::PictureCamera(QImage picture)
    : picture(std::move(picture)) {}

QCoro::Task<bool> PictureCamera::requestAccess() {
    if (answer) {
        // The copy keeps the awaited future alive if `answer` is reassigned while the coroutine is
        // suspended.
        const QFuture<bool> pending = *answer;
        co_return co_await pending;
    }
    co_return allowed;
}

GstElement *PictureCamera::makeSource() {
    ++sourcesMade;
    if (gate) {
        entered.release();
        awaitRelease(*gate, "The camera's opening");
    }
    if (missing)
        return nullptr;
    if (openError)
        throw MediaError(*openError);
    GstElement *source =
        MediaSources::makePictureSource(picture.isNull() ? QImage(64, 64, QImage::Format_RGB32) : picture);
    if (busy || failAfterFrames) {
        // Busy wins when both are set; its count of 0 fails the very first buffer.
        auto *failure = busy ? new Failure{0, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, "Device is busy."}
                             : new Failure{*failAfterFrames, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ,
                                           "Could not read from the camera."};
        GstPad *output = gst_element_get_static_pad(source, "src");
        // The probe owns `failure` from here and frees it through freeFailure().
        gst_pad_add_probe(output, GST_PAD_PROBE_TYPE_BUFFER, failWhenDue, failure, freeFailure);
        gst_object_unref(output);
    }
    return source;
}
