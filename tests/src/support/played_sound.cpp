/*
 * Turns wave recordings and Ogg Vorbis files into mono float samples and searches one for the
 * other. Both wave entry points go through readLayout, which checks the header and leaves the
 * stream at the first sample. The search brings recording and sound to one low rate with compared,
 * then slides the sound over the recording and scores each position by normalised correlation.
 * Positions from recordedFrames can serve as the search range, since readRecording keeps one
 * sample for each frame of the file.
 */
#include "played_sound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zr_test {

namespace {

std::uint16_t little16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would
// otherwise reach the sign bit of an int.
std::uint32_t little32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct WaveLayout {
    int encoding = 0; // 1 integer samples, 3 floating point
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::streamoff dataOffset = 0;

    // Bytes of one sample for every channel: 16-bit stereo gives 2 * 2 = 4. It is at least 1 once
    // readLayout has succeeded, so callers may divide by it.
    std::size_t frameBytes() const { return static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8); }
};

constexpr int pcmEncoding = 1;
constexpr int floatEncoding = 3;
constexpr int extensibleEncoding = 0xfffe;

// The format and the start of the samples; false with the reason in error.
bool readLayout(std::istream& in, WaveLayout& layout, std::string& error) {
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = "no RIFF WAVE header";
        return false;
    }
    bool formatRead = false;
    // Walks the chunks in file order until the data chunk, passing over unknown ones. A file that
    // ends before that chunk fails at the next chunk head.
    for (;;) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), sizeof head)) {
            error = "no data chunk";
            return false;
        }
        const std::uint32_t size = little32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char format[64] = {};
            // The size is checked before the read, so the chunk fits the buffer; below 16 bytes
            // the bits field at offset 14 would be incomplete.
            if (size < 16 || size > sizeof format || !in.read(reinterpret_cast<char*>(format), size)) {
                error = "a format chunk of " + std::to_string(size) + " bytes";
                return false;
            }
            layout.encoding = little16(format);
            layout.channels = little16(format + 2);
            layout.rate = static_cast<int>(little32(format + 4));
            layout.bits = little16(format + 14);
            if (layout.encoding == extensibleEncoding && size >= 26) {
                layout.encoding = little16(format + 24); // the sub-format's first two bytes
            }
            formatRead = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            // Leaves before the padding step, so the stream stands on the first sample. The data
            // chunk's own size is not used.
            break;
        } else {
            in.ignore(size);
        }
        // RIFF pads a chunk of odd size with one byte that its size leaves out; without this step
        // the next head would be read one byte early.
        if (size % 2 != 0) {
            in.ignore(1);
        }
    }
    layout.dataOffset = in.tellg();
    const bool integer = layout.encoding == pcmEncoding && (layout.bits == 8 || layout.bits == 16 || layout.bits == 32);
    const bool floating = layout.encoding == floatEncoding && layout.bits == 32;
    // A data chunk that comes before any format chunk is refused here too, through formatRead.
    if (!formatRead || !(integer || floating) || layout.channels < 1 || layout.channels > 8 || layout.rate <= 0) {
        error = "unread sample format " + std::to_string(layout.encoding) + " of " + std::to_string(layout.bits) +
                " bits, " + std::to_string(layout.channels) + " channels";
        return false;
    }
    return true;
}

float sampleAt(const WaveLayout& layout, const unsigned char* p) {
    if (layout.encoding == floatEncoding) {
        float value = 0.0f;
        const std::uint32_t bits = little32(p);
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    switch (layout.bits) {
    case 8:
        // 8-bit wave samples are unsigned with silence at 128: 0 becomes -1, 128 becomes 0 and 255
        // about 0.992.
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
        // The cast to a signed type gives the upper half its negative values: 0x8000 becomes
        // -32768, so -1.
        return static_cast<float>(static_cast<std::int16_t>(little16(p))) / 32768.0f;
    default:
        return static_cast<float>(static_cast<std::int32_t>(little32(p))) / 2147483648.0f;
    }
}

// Box-filtered to the rate at which sounds are compared: plenty for the game's
// effects, and a sixteenth of the work of comparing at the device's rate.
constexpr int comparedRate = 11025;

// Averages the samples of [from, to) in boxes of span samples; a last box that is not full is
// dropped.
std::vector<float> compared(const Sound& sound, std::size_t from, std::size_t to) {
    std::vector<float> out;
    const double span = static_cast<double>(sound.rate) / comparedRate;
    to = std::min(to, sound.samples.size());
    // start keeps its fraction, so the boxes don't drift from the true rate: at 48000 the span is
    // about 4.35, and the first boxes hold samples 0-3, 4-7 and 8-12.
    for (double start = static_cast<double>(from); start + span <= static_cast<double>(to); start += span) {
        const auto first = static_cast<std::size_t>(start);
        // At a rate below 11025 the span is under one sample; a box still takes one, which avoids
        // a division by zero.
        const auto last = std::max(first + 1, static_cast<std::size_t>(start + span));
        float sum = 0.0f;
        for (std::size_t i = first; i < last; ++i) {
            sum += sound.samples[i];
        }
        out.push_back(sum / static_cast<float>(last - first));
    }
    return out;
}

} // namespace

Sound readRecording(const std::filesystem::path& file, std::string& error, int onlyChannel) {
    std::ifstream in(file, std::ios::binary);
    WaveLayout layout;
    if (!in || !readLayout(in, layout, error)) {
        error = file.string() + ": " + (in ? error : "cannot be opened");
        return {};
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Sound sound;
    sound.rate = layout.rate;
    const std::size_t frameBytes = layout.frameBytes();
    const std::size_t sampleBytes = static_cast<std::size_t>(layout.bits / 8);
    sound.samples.reserve(bytes.size() / frameBytes);
    // A frame the writer has only partly appended is left out.
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        // onlyChannel must be below the file's channel count, as it goes straight into the byte
        // offset.
        if (onlyChannel >= 0) {
            sound.samples.push_back(sampleAt(layout, bytes.data() + at + static_cast<std::size_t>(onlyChannel) * sampleBytes));
            continue;
        }
        float sum = 0.0f;
        for (int channel = 0; channel < layout.channels; ++channel) {
            sum += sampleAt(layout, bytes.data() + at + static_cast<std::size_t>(channel) * sampleBytes);
        }
        sound.samples.push_back(sum / static_cast<float>(layout.channels));
    }
    return sound;
}

std::size_t recordedFrames(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    WaveLayout layout;
    std::string error;
    if (!in || !readLayout(in, layout, error)) {
        return 0;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // With the data at byte 44, a file of 4044 bytes in 16-bit stereo holds 4000 / 4 = 1000
    // frames.
    return end > layout.dataOffset ? static_cast<std::size_t>(end - layout.dataOffset) / layout.frameBytes() : 0;
}

Sound readOggVorbis(const std::filesystem::path& file, std::string& error) {
    OggVorbis_File vorbis;
    if (ov_fopen(file.c_str(), &vorbis) != 0) {
        error = file.string() + ": not an Ogg Vorbis file";
        return {};
    }
    const vorbis_info* info = ov_info(&vorbis, -1);
    Sound sound;
    sound.rate = static_cast<int>(info->rate);
    const int channels = info->channels;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Gives up to 4096 frames as pcm[channel][frame], in buffers the library owns; 0 means the
        // end and a negative value an error.
        const long frames = ov_read_float(&vorbis, &pcm, 4096, &section);
        if (frames < 0) {
            error = file.string() + ": damaged at frame " + std::to_string(sound.samples.size());
            ov_clear(&vorbis);
            return {};
        }
        if (frames == 0) {
            break;
        }
        for (long i = 0; i < frames; ++i) {
            float sum = 0.0f;
            for (int channel = 0; channel < channels; ++channel) {
                sum += pcm[channel][i];
            }
            sound.samples.push_back(sum / static_cast<float>(channels));
        }
    }
    ov_clear(&vorbis);
    return sound;
}

Match bestMatch(const Sound& recording, const Sound& sound, std::size_t from, std::size_t to) {
    Match best;
    if (recording.rate <= 0 || sound.rate <= 0 || sound.samples.empty()) {
        return best;
    }
    const std::vector<float> pattern = compared(sound, 0, sound.samples.size());
    // The sound's length in frames of the recording, rounded up, so that a sound starting just
    // before to is still heard to its end.
    const auto soundFrames = static_cast<std::size_t>(
        std::ceil(static_cast<double>(sound.samples.size()) * recording.rate / sound.rate));
    const std::vector<float> heard = compared(recording, from, to + soundFrames);
    if (pattern.empty() || heard.size() < pattern.size()) {
        return best;
    }
    double patternEnergy = 0.0;
    for (const float s : pattern) {
        patternEnergy += static_cast<double>(s) * s;
    }
    const std::size_t n = pattern.size();
    double windowEnergy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        windowEnergy += static_cast<double>(heard[i]) * heard[i];
    }
    for (std::size_t lag = 0; lag + n <= heard.size(); ++lag) {
        if (lag > 0) {
            // Moves the window's energy on by one sample instead of summing it anew: at lag 1 with
            // n = 4 it adds heard[4] and drops heard[0].
            windowEnergy += static_cast<double>(heard[lag + n - 1]) * heard[lag + n - 1] -
                            static_cast<double>(heard[lag - 1]) * heard[lag - 1];
        }
        // Silence matches nothing (and rounding must not divide by almost nothing).
        if (windowEnergy <= patternEnergy * 1e-6) {
            continue;
        }
        double dot = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            dot += static_cast<double>(heard[lag + i]) * pattern[i];
        }
        // Volume cancels out: a sound heard at half volume gives a dot of 0.5 E and a root of
        // sqrt(0.25 E * E) = 0.5 E, so 1.
        const double score = dot / std::sqrt(windowEnergy * patternEnergy);
        // The earliest of equal scores wins. A wholly silent sound gives 0 / 0 here, a NaN that
        // fails the comparison, so the score stays 0.
        if (score > best.score) {
            best.score = score;
            // Converts back to the recording's rate: lag 100 at 48000 is frame 435 after from, so
            // the position is exact only to about a box.
            best.frame = from + static_cast<std::size_t>(static_cast<double>(lag) * recording.rate / comparedRate);
        }
    }
    return best;
}

} // namespace zr_test
