#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qelm {

/// A point of the icon, in the units of its square of `AppIconDrawing::Size`, y downwards.
struct IconPoint {
    double x = 0;
    double y = 0;
};

/// A filled outline of the icon.
struct IconPolygon {
    std::vector<IconPoint> points;
    std::uint32_t fill = 0;  // colour value, red in the low byte
};

/// A slice of the icon's pie; angles in degrees, clockwise from the three o'clock direction.
struct IconSlice {
    double start = 0;
    double sweep = 0;
    std::uint32_t fill = 0;  // colour value, red in the low byte
};

/// The program's icon as one drawing, from which both the installed SVG file and the windows'
/// icon are made, so that the two never differ: a folder with a pie of three slices on its
/// front.
struct AppIconDrawing {
    static constexpr double Size = 128;

    std::vector<IconPolygon> folder;  // back first
    std::uint32_t folderEdge = 0;
    double folderEdgeWidth = 0;

    IconPoint pieCentre;
    double pieRadius = 0;
    std::vector<IconSlice> slices;  // in drawing order, together a full turn
    std::uint32_t sliceEdge = 0;
    double sliceEdgeWidth = 0;
};

/// Qelm's icon; its slices take the first three colours of the capacity pie's colour table.
AppIconDrawing QelmIconDrawing();

/// The point of the circle around `centre` with `radius` at `degrees` (clockwise from three
/// o'clock, y downwards).
IconPoint PointOnCircle(IconPoint centre, double radius, double degrees);

/// `drawing` as a standalone SVG document of Size x Size units.
std::string IconSvg(const AppIconDrawing& drawing);

}  // namespace qelm
