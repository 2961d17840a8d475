#pragma once

#include <QList>

// The faces of the application's font that the workspace window draws as it opens (its sidebar, its bar, the
// page's title and the Today page), each a weight at a size in pixels.
class WindowFonts {
public:
    struct Face {
        int weight;
        int pixelSize;
        friend bool operator==(const Face &, const Face &) = default;
    };
    static const QList<Face> faces;

    // Loads each face on the calling thread and lays a line out in it, which reads the face's shaping tables:
    // the thread keeps both, and a window made on it finds them ready. Needs the font configuration read
    // (DudidirApp::addDisplayFonts()).
    static void prepare();
};
