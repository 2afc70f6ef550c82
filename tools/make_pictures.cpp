// Builds the nine ship pictures from their drawing scripts in data/art/ into 256-colour PCX
// files (version 5, run-length encoded, one plane) whose palette entries 0-15 are the
// standard 16 colours, so the game's colour numbers show as meant.
//
//     make_pictures ART_DIR OUT_DIR [--preview DIR]
//     make_pictures --icon SCRIPT.art SIZE OUT.png
//
// The second form draws one picture as a square application icon of SIZE pixels: scaled up
// by the largest whole factor that fits (nearest neighbour, so the pixels stay crisp),
// centred, with the black space around the ship transparent.
//
// A script (NAME.art becomes NAME.shp) is a list of drawing commands, one a line, drawn in
// order onto a black canvas; '#' starts a comment. Points are x,y; colours are the legend
// letters below or numbers 0-15.
//
//     size W H                 the picture's size (first command)
//     mirror AXIS | off        draw everything also mirrored about column AXIS (may be n.5)
//     poly C x,y x,y x,y ...   filled polygon, edges included
//     line C x,y x,y ...       connected lines
//     box C x1,y1 x2,y2        filled box
//     disc C x,y R             filled disc
//     ring C x,y R             circle outline, the game's own circle routine
//     circles C x,y R          outlines of radius 0, 1, ... R, the game's own routine
//     pixels C x,y x,y ...     single pixels
//     map x,y                  a pixel map follows, one row a line, up to "end";
//                              '.' leaves the canvas as it is
//     include FILE dx,dy       draws another script shifted by (dx, dy), without its size
//
// Legend: k black, b blue, g green, c cyan, r red, m magenta, n brown, w light grey,
// d dark grey, B light blue, G light green, C light cyan, R light red, M light magenta,
// y yellow, W white.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/drawing.h"
#include "platform/framebuffer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLegend = "kbgcrmnwdBGCRMyW";

struct Canvas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    void plot(int x, int y, int colour) {
        if (x >= 0 && x < width && y >= 0 && y < height) pixels[y * width + x] = colour;
    }
};

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Point {
    int x, y;
};

class Painter {
  public:
    Painter(Canvas& canvas, fs::path dir) : canvas_(canvas), dir_(std::move(dir)) {}

    void run(const fs::path& file, Point shift, bool isMain);

  private:
    void command(const std::string& line, std::istream& in, const std::string& where);
    int colour(const std::string& token) const;
    Point point(const std::string& token) const;
    // Every pixel of every shape goes through here: shifted, clipped and mirrored.
    void plot(int x, int y, int colour);
    void polygon(const std::vector<Point>& pts, int colour);
    void line(Point a, Point b, int colour);
    void circleOutline(Point centre, double radius, int colour);

    Canvas& canvas_;
    fs::path dir_;
    Point shift_{0, 0};
    bool mirrored_ = false;
    int mirrorAxis2_ = 0;  // twice the axis column, so that n.5 stays whole
    bool sized_ = false;
};

int Painter::colour(const std::string& token) const {
    if (token.size() == 1) {
        const auto at = kLegend.find(token[0]);
        if (at != std::string_view::npos) return static_cast<int>(at);
    }
    const int value = std::stoi(token);
    if (value < 0 || value > 15) throw ScriptError("colour out of 0-15: " + token);
    return value;
}

Point Painter::point(const std::string& token) const {
    const auto comma = token.find(',');
    if (comma == std::string::npos) throw ScriptError("a point is x,y: " + token);
    return {std::stoi(token.substr(0, comma)), std::stoi(token.substr(comma + 1))};
}

void Painter::plot(int x, int y, int c) {
    canvas_.plot(x + shift_.x, y + shift_.y, c);
    if (mirrored_) canvas_.plot(mirrorAxis2_ - x + shift_.x, y + shift_.y, c);
}

void Painter::polygon(const std::vector<Point>& pts, int c) {
    int top = pts[0].y, bottom = pts[0].y;
    for (const Point& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    // Even-odd fill through pixel centres, then the outline so thin shapes keep their edges.
    for (int y = top; y <= bottom; ++y) {
        std::vector<double> xs;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Point a = pts[i], b = pts[(i + 1) % pts.size()];
            if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y))
                xs.push_back(a.x + double(y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i])); x <= int(std::floor(xs[i + 1])); ++x) plot(x, y, c);
    }
    for (std::size_t i = 0; i < pts.size(); ++i) line(pts[i], pts[(i + 1) % pts.size()], c);
}

void Painter::line(Point a, Point b, int c) {
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(a.x, a.y, c);
        if (a.x == b.x && a.y == b.y) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, a.x += sx;
        if (e2 <= dx) err += dx, a.y += sy;
    }
}

// The game's own circle routine draws onto a scratch screen; its pixels are copied over, so
// a picture made of circles matches what a battle draws pixel for pixel.
void Painter::circleOutline(Point centre, double radius, int c) {
    static korv::Framebuffer scratch;
    scratch.pixels.fill(0);
    const int cx = 320, cy = 240;
    korv::drawCircle(scratch, cx, cy, radius, 1);
    for (int y = 0; y < korv::kScreenHeight; ++y)
        for (int x = 0; x < korv::kScreenWidth; ++x)
            if (scratch.at(x, y)) plot(centre.x + x - cx, centre.y + y - cy, c);
}

void Painter::command(const std::string& text, std::istream& in, const std::string& where) {
    std::istringstream words(text);
    std::string verb;
    if (!(words >> verb)) return;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    const auto need = [&](std::size_t n) {
        if (args.size() < n) throw ScriptError(verb + " needs " + std::to_string(n) + " values");
    };
    const auto points = [&](std::size_t from) {
        std::vector<Point> pts;
        for (std::size_t i = from; i < args.size(); ++i) pts.push_back(point(args[i]));
        return pts;
    };

    if (verb == "size") {
        need(2);
        if (sized_) return;  // an included script keeps the size of the picture it joins
        canvas_.width = std::stoi(args[0]);
        canvas_.height = std::stoi(args[1]);
        canvas_.pixels.assign(canvas_.width * canvas_.height, 0);
        sized_ = true;
        return;
    }
    if (!sized_) throw ScriptError("the first command must be size");
    if (verb == "mirror") {
        need(1);
        mirrored_ = args[0] != "off";
        if (mirrored_) mirrorAxis2_ = int(std::lround(std::stod(args[0]) * 2));
    } else if (verb == "poly") {
        need(4);
        polygon(points(1), colour(args[0]));
    } else if (verb == "line") {
        need(3);
        const auto pts = points(1);
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) line(pts[i], pts[i + 1], colour(args[0]));
        if (pts.size() == 1) line(pts[0], pts[0], colour(args[0]));
    } else if (verb == "box") {
        need(3);
        const Point a = point(args[1]), b = point(args[2]);
        for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
            for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
                plot(x, y, colour(args[0]));
    } else if (verb == "disc") {
        need(3);
        const Point c = point(args[1]);
        const double r = std::stod(args[2]);
        const int reach = int(std::ceil(r));
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (dx * dx + dy * dy <= r * r + r) plot(c.x + dx, c.y + dy, colour(args[0]));
    } else if (verb == "ring") {
        need(3);
        circleOutline(point(args[1]), std::stod(args[2]), colour(args[0]));
    } else if (verb == "circles") {
        need(3);
        for (int r = 0; r <= std::stoi(args[2]); ++r)
            circleOutline(point(args[1]), r, colour(args[0]));
    } else if (verb == "pixels") {
        need(2);
        for (const Point& p : points(1)) plot(p.x, p.y, colour(args[0]));
    } else if (verb == "map") {
        need(1);
        const Point origin = point(args[0]);
        std::string row;
        for (int y = origin.y; std::getline(in, row) && row.rfind("end", 0) != 0; ++y) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (row[i] == '.' || row[i] == ' ' || row[i] == '\r') continue;
                const auto at = kLegend.find(row[i]);
                if (at == std::string_view::npos)
                    throw ScriptError(where + ": no colour for '" + row[i] + "' in a map");
                plot(origin.x + int(i), y, int(at));
            }
        }
    } else if (verb == "include") {
        need(2);
        const Point by = point(args[1]);
        const Point savedShift = shift_;
        const bool savedMirror = mirrored_;
        const int savedAxis = mirrorAxis2_;
        run(dir_ / args[0], {shift_.x + by.x, shift_.y + by.y}, false);
        shift_ = savedShift, mirrored_ = savedMirror, mirrorAxis2_ = savedAxis;
    } else {
        throw ScriptError("unknown command " + verb);
    }
}

void Painter::run(const fs::path& file, Point shift, bool isMain) {
    std::ifstream in(file);
    if (!in) throw ScriptError("cannot read " + file.string());
    shift_ = shift;
    mirrored_ = false;
    if (isMain) sized_ = false;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const std::string where = file.filename().string() + ":" + std::to_string(number);
        const auto hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        try {
            command(text, in, where);
        } catch (const ScriptError&) {
            throw;
        } catch (const std::exception& e) {
            throw ScriptError(where + ": " + e.what());
        }
    }
}

// --- PCX output -----------------------------------------------------------------------

void putWord(std::vector<std::uint8_t>& out, std::size_t at, int value) {
    out[at] = value & 0xFF;
    out[at + 1] = (value >> 8) & 0xFF;
}

// The 16 colours as the game's screen shows them, in 8-bit levels (the loader keeps the top
// six bits, so 252 becomes 63).
std::array<std::array<std::uint8_t, 3>, 16> standardPalette() {
    const std::array<std::array<int, 3>, 16> levels = {{{0, 0, 0},
                                                        {0, 0, 42},
                                                        {0, 42, 0},
                                                        {0, 42, 42},
                                                        {42, 0, 0},
                                                        {42, 0, 42},
                                                        {42, 21, 0},
                                                        {42, 42, 42},
                                                        {21, 21, 21},
                                                        {21, 21, 63},
                                                        {21, 63, 21},
                                                        {21, 63, 63},
                                                        {63, 21, 21},
                                                        {63, 21, 63},
                                                        {63, 63, 21},
                                                        {63, 63, 63}}};
    std::array<std::array<std::uint8_t, 3>, 16> out{};
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) out[i][k] = static_cast<std::uint8_t>(levels[i][k] * 4);
    return out;
}

std::vector<std::uint8_t> encodePcx(const Canvas& canvas) {
    const int bytesPerLine = (canvas.width + 1) & ~1;  // scan lines are padded to even length
    std::vector<std::uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel
    putWord(out, 4, 0);
    putWord(out, 6, 0);
    putWord(out, 8, canvas.width - 1);
    putWord(out, 10, canvas.height - 1);
    putWord(out, 12, 72);
    putWord(out, 14, 72);
    out[65] = 1;  // one plane
    putWord(out, 66, bytesPerLine);
    putWord(out, 68, 1);  // colour palette

    for (int y = 0; y < canvas.height; ++y) {
        std::vector<std::uint8_t> line(bytesPerLine, 0);
        std::copy_n(canvas.pixels.begin() + y * canvas.width, canvas.width, line.begin());
        for (int x = 0; x < bytesPerLine;) {
            int n = 1;
            while (x + n < bytesPerLine && n < 63 && line[x + n] == line[x]) ++n;
            if (n > 1 || line[x] >= 192) out.push_back(static_cast<std::uint8_t>(192 + n));
            out.push_back(line[x]);
            x += n;
        }
    }
    out.push_back(12);  // the palette marker
    const auto palette = standardPalette();
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) out.push_back(i < 16 ? palette[i][k] : 0);
    return out;
}

// --- Preview --------------------------------------------------------------------------

// A scaled-up PNG, for looking at a picture.
void writePreview(const Canvas& canvas, const fs::path& file, int scale) {
    const auto palette = standardPalette();
    const int w = canvas.width * scale, h = canvas.height * scale;
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto& c = palette[canvas.pixels[(y / scale) * canvas.width + x / scale]];
            for (int k = 0; k < 3; ++k) rgb[(std::size_t(y) * w + x) * 3 + k] = c[k];
        }
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out) throw ScriptError("cannot write " + file.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, &rgb[std::size_t(y) * w * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// --- Icon -----------------------------------------------------------------------------

// Black pixels joined to the picture's edge are the space around the ship; black inside it
// (a canopy's frame, an engine's mouth) stays black.
std::vector<bool> outsideOfShip(const Canvas& canvas) {
    const int w = canvas.width, h = canvas.height;
    std::vector<bool> outside(std::size_t(w) * h, false);
    std::vector<int> todo;
    const auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        const int i = y * w + x;
        if (outside[i] || canvas.pixels[i] != 0) return;
        outside[i] = true;
        todo.push_back(i);
    };
    for (int x = 0; x < w; ++x) visit(x, 0), visit(x, h - 1);
    for (int y = 0; y < h; ++y) visit(0, y), visit(w - 1, y);
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % w, y = i / w;
        visit(x + 1, y), visit(x - 1, y), visit(x, y + 1), visit(x, y - 1);
    }
    return outside;
}

void writeIcon(const Canvas& canvas, int size, const fs::path& file) {
    const int scale = std::max(1, size / std::max(canvas.width, canvas.height));
    if (canvas.width * scale > size || canvas.height * scale > size)
        throw ScriptError("the picture is larger than a " + std::to_string(size) + " pixel icon");
    const int left = (size - canvas.width * scale) / 2, top = (size - canvas.height * scale) / 2;
    const auto palette = standardPalette();
    const auto outside = outsideOfShip(canvas);
    std::vector<std::uint8_t> rgba(std::size_t(size) * size * 4, 0);
    for (int y = 0; y < canvas.height * scale; ++y)
        for (int x = 0; x < canvas.width * scale; ++x) {
            const int i = (y / scale) * canvas.width + x / scale;
            if (outside[i]) continue;
            std::uint8_t* out = &rgba[(std::size_t(top + y) * size + left + x) * 4];
            for (int k = 0; k < 3; ++k) out[k] = palette[canvas.pixels[i]][k];
            out[3] = 255;
        }
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out) throw ScriptError("cannot write " + file.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, &rgba[std::size_t(y) * size * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(out) != 0) throw ScriptError("cannot write " + file.string());
}

int makeIcon(const fs::path& script, const std::string& sizeText, const fs::path& file) {
    try {
        const int size = std::stoi(sizeText);
        if (size < 16 || size > 1024) throw ScriptError("an icon size from 16 to 1024, please");
        Canvas canvas;
        Painter painter(canvas, script.parent_path());
        painter.run(script, {0, 0}, true);
        if (file.has_parent_path()) fs::create_directories(file.parent_path());
        writeIcon(canvas, size, file);
    } catch (const std::exception& e) {
        std::cerr << "make_pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

void writeFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw ScriptError("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--icon") return makeIcon(argv[2], argv[3], argv[4]);
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--preview")) {
        std::cerr << "usage: make_pictures ART_DIR OUT_DIR [--preview DIR]\n"
                     "       make_pictures --icon SCRIPT.art SIZE OUT.png\n";
        return 2;
    }
    const fs::path artDir = argv[1], outDir = argv[2];
    try {
        fs::create_directories(outDir);
        std::vector<fs::path> scripts;
        for (const auto& entry : fs::directory_iterator(artDir))
            if (entry.path().extension() == ".art") scripts.push_back(entry.path());
        std::sort(scripts.begin(), scripts.end());
        for (const fs::path& script : scripts) {
            Canvas canvas;
            Painter painter(canvas, artDir);
            painter.run(script, {0, 0}, true);
            const std::string name = script.stem().string();
            writeFile(outDir / (name + ".shp"), encodePcx(canvas));
            if (argc == 5) {
                fs::create_directories(argv[4]);
                writePreview(canvas, fs::path(argv[4]) / (name + ".png"), 8);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "make_pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
