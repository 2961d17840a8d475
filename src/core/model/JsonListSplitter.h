#pragma once

#include <QtGlobal>

class JsonWriter;

// Writes the elements of a long list on several threads at once: the workspace is saved whole before every
// change shows, and a long day's roster is re-encoded at each check-in. The list is cut into parts; the
// calling thread writes the first part straight into its writer and then, like the workers, takes further
// parts as long as any are left, each into a writer of its own; the parts' text then joins the first in
// order. A list whose other parts would come to more than 16 MiB (by the first part's length) is written on
// the calling thread alone. The bytes are those of writing the elements one after another.
//
// The calling thread never waits for a part that no thread has begun: a busy or missing worker costs only
// the parallelism. Elements are only read, from several threads at once, while the call lasts.
class JsonListSplitter {
public:
    // Lists with fewer elements are written on the calling thread alone.
    static constexpr qsizetype smallest = 512;
    // No part is shorter than this, so that each is worth a thread's time.
    static constexpr qsizetype shortestPart = 128;

    // Writes the elements [0, count) as a list's, into `w` after its opening bracket, by calling
    // `write(writer, from, to)` for consecutive ranges. The writers given to other calls than the first are
    // fresh ones with `w`'s way with slashes that use no list cache and split no lists; so a write must not
    // reach `w`'s list cache except through the writer it is given. An exception from any part is thrown
    // here once every part has ended; `w` then holds part of the list.
    template <class Write> static void write(JsonWriter &w, qsizetype count, const Write &write) {
        writeParts(w, count, &callWrite<Write>, &write);
    }

    // How many parts a list of `count` elements is cut into.
    static qsizetype partCount(qsizetype count);

    // Calls the write behind `write` for the elements [from, to).
    using PartWriter = void (*)(const void *write, JsonWriter &w, qsizetype from, qsizetype to);

private:
    template <class Write>
    static void callWrite(const void *write, JsonWriter &w, qsizetype from, qsizetype to) {
        (*static_cast<const Write *>(write))(w, from, to);
    }

    static void writeParts(JsonWriter &w, qsizetype count, PartWriter partWriter, const void *write);
};
