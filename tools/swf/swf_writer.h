#pragma once
// Writes small, valid, uncompressed SWF movies: a coloured background with shapes that move
// across it, so that the demo and the tests have games that really play.

#include <cstdint>
#include <string>
#include <vector>

namespace swf {

struct Movie {
    int width = 240;  // stage size in pixels
    int height = 180;
    std::uint32_t background = 0x2060C0;                             // 0xRRGGBB
    std::vector<std::uint32_t> shapeColours = {0xFFD000, 0xE03030};  // one moving square each
    int frameRate = 24;
    int frameCount = 48;  // the movie loops over these frames
};

// The stand-by movie shown while nothing plays: a calm dark-grey stage with one slow light
// square.
Movie standbyMovie();

// The bytes of an uncompressed SWF file; throws std::invalid_argument for a size, frame rate
// or frame count out of range.
std::vector<std::uint8_t> writeMovie(const Movie& movie);

// Writes the movie to a file; throws std::runtime_error when the file cannot be written.
void writeMovieFile(const std::string& path, const Movie& movie);

}  // namespace swf
