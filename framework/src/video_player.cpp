#include "vexl/video_player.h"

#include "gl_context_alive.h"
#include "openal_video_sink.h"
#include "video_player_probe.h"
#include "video_sound_queue.h"
#include "video_timing.h"
#include "vexl/assets.h"
#include "vexl/audio.h"
#include "vexl/clock.h"
#include "vexl/drawing_state.h"
#include "vexl/loop.h"
#include "vexl/shader.h"
#include "vexl/shader_program.h"
#include "vexl/texture.h"

#include <zrvideo/decoder.h>

#include <boost/numeric/conversion/cast.hpp>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace vexl {

namespace {

const char* const vertexSource = R"(#version 300 es
in mediump vec2 position;
in mediump vec2 inTexCoord;
uniform mediump mat3 modelview;
uniform mediump mat4 projection;
out mediump vec2 texCoord;
void main() {
    mediump vec3 tmp = modelview * vec3(position, 1.0);
    gl_Position = projection * vec4(tmp.x, tmp.y, 0.0, 1.0);
    texCoord = inTexCoord;
}
)";

// Studio-range Y'CbCr to RGB.
const char* const fragmentSource = R"(#version 300 es
uniform sampler2D texY;
uniform sampler2D texU;
uniform sampler2D texV;
in mediump vec2 texCoord;
out lowp vec4 outColor;
void main() {
    mediump float y = texture(texY, texCoord).r;
    mediump float u = texture(texU, texCoord).r - 0.5;
    mediump float v = texture(texV, texCoord).r - 0.5;
    y = 1.1643 * (y - 0.0625);
    outColor = vec4(y + 1.5958 * v, y - 0.39173 * u - 0.81290 * v, y + 2.017 * u, 1.0);
}
)";

} // namespace

struct VideoPlayer::Impl {
    Impl(const std::string& filename, std::function<double()> clock);
    ~Impl();

    // One drawn frame's playback: starts the clock when it is due, hands each
    // picture to show (the first one at once, then the due ones) and feeds the sound.
    void advance(const std::function<void(const zrvideo::VideoFrame&)>& show);
    void buildGlObjects();
    void upload(const zrvideo::VideoFrame& frame);
    void feedSound();
    // Throws for a channel count the sink cannot play.
    void setSoundFormat(const zrvideo::AudioPacket& packet);

    std::string name; // as the caller gave it
    std::function<double()> clock;
    std::unique_ptr<zrvideo::Decoder> decoder;
    std::unique_ptr<zrvideo::VideoFrame> currentFrame; // next picture to show, not yet uploaded
    std::unique_ptr<zrvideo::AudioPacket> currentPacket; // next sound to queue
    double constructionTime = 0; // clock seconds
    double startTime = 0;        // clock seconds at which playback started
    bool started = false;
    bool firstShown = false;
    bool quitBeforeFirstPicture = false; // nothing to show; finished at once
    double frameTime = 0;        // seconds per picture
    std::uint32_t width = 0;     // picture size in pixels, from the first picture
    std::uint32_t height = 0;

    std::unique_ptr<OpenAlVideoSink> sink;
    std::unique_ptr<VideoSoundQueue> sound;

    std::unique_ptr<ShaderProgram> program;
    GLint modelviewLocation = -1;
    GLuint textureY = 0;
    GLuint textureU = 0;
    GLuint textureV = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
};

VideoPlayer::Impl::Impl(const std::string& filename, std::function<double()> clockFunction)
    : name(filename), clock(std::move(clockFunction)) {
    decoder = zrvideo::Decoder::start(getPrefix() + filename, videoQueueFrames, zrvideo::FrameFormat::Yuv420Planar);
    if (!decoder) {
        throw std::runtime_error("Failed to start decoding " + filename + "!");
    }
    constructionTime = clock();

    // The waits end when the decoder does, so a clip without sound, or one
    // that breaks off, cannot hold them forever. A quit asked for meanwhile
    // (a signal or the window's close) ends them too: the player then has
    // nothing to show and is finished.
    while (!(currentFrame = decoder->takeFrame())) {
        if (!decoder->morePictures()) {
            currentFrame = decoder->takeFrame();
            break;
        }
        if (quitPending()) {
            decoder->stop();
            quitBeforeFirstPicture = true;
            return;
        }
    }
    if (!currentFrame) {
        throw std::runtime_error("Failed to start decoding " + filename + "!");
    }
    frameTime = currentFrame->fps > 0 ? 1.0 / currentFrame->fps : 0.0;
    width = currentFrame->width;
    height = currentFrame->height;

    getAudio();
    sink = std::make_unique<OpenAlVideoSink>();
    sound = std::make_unique<VideoSoundQueue>(*sink);

    // A full picture queue also ends the wait: the decoder reads no further
    // until pictures are taken, so sound stored after them cannot come yet.
    // A clip without sound (known since its first picture) needs no wait at all.
    while (decoder->hasSound() && !(currentPacket = decoder->takePacket())) {
        if (decoder->threadDone() || decoder->queuedFrames() >= videoQueueFrames || quitPending()) {
            currentPacket = decoder->takePacket();
            break;
        }
    }
    if (currentPacket) {
        setSoundFormat(*currentPacket);
    }
}

void VideoPlayer::Impl::setSoundFormat(const zrvideo::AudioPacket& packet) {
    // Every packet of the clip has the rate of its one sound stream.
    if (!Sound::playsRate(packet.rate)) {
        throw std::runtime_error("Unsupported sample rate (" + name + ").");
    }
    if (!sink->setChannels(packet.channels)) {
        throw std::runtime_error("Unsupported number of channels (" + name + ").");
    }
}

VideoPlayer::Impl::~Impl() {
    decoder->stop();
    if (sound) {
        sound->clear();
    }
    if (program && detail::glContextAlive()) {
        const std::array<GLuint, 3> textures{textureY, textureU, textureV};
        glDeleteTextures(3, textures.data());
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(1, &vertexBuffer);
    }
}

void VideoPlayer::Impl::buildGlObjects() {
    Shader vertex(vertexSource, Shader::Vertex);
    Shader fragment(fragmentSource, Shader::Fragment);
    program = std::make_unique<ShaderProgram>(vertex, fragment); // uploads the projection
    modelviewLocation = program->getUniformLocation("modelview");
    {
        const auto context = program->use();
        glUniform1i(program->getUniformLocation("texY"), 0);
        glUniform1i(program->getUniformLocation("texU"), 1);
        glUniform1i(program->getUniformLocation("texV"), 2);
    }

    const auto planeTexture = [](GLsizei planeWidth, GLsizei planeHeight) {
        GLuint texture = createTextureObject();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, planeWidth, planeHeight, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        return texture;
    };
    textureY = planeTexture(GLsizei(width), GLsizei(height));
    textureU = planeTexture(GLsizei(width / 2), GLsizei(height / 2));
    textureV = planeTexture(GLsizei(width / 2), GLsizei(height / 2));

    const float w = static_cast<float>(width * getScaleFactor());
    const float h = static_cast<float>(height * getScaleFactor());
    const std::array<float, 16> quad{
        -w / 2, -h / 2, 0, 0, //
        -w / 2, h / 2,  0, 1, //
        w / 2,  h / 2,  1, 1, //
        w / 2,  -h / 2, 1, 0, //
    };
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad.data(), GL_STATIC_DRAW);
    const auto position = GLuint(program->getAttribLocation("position"));
    const auto texCoord = GLuint(program->getAttribLocation("inTexCoord"));
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(position);
    glEnableVertexAttribArray(texCoord);
    glBindVertexArray(0);
}

void VideoPlayer::Impl::upload(const zrvideo::VideoFrame& frame) {
    // Every picture of a clip has the clip's size; anything else would overrun the textures.
    if (frame.width != width || frame.height != height) {
        return;
    }
    const std::size_t lumaBytes = std::size_t(width) * height;
    const std::size_t chromaBytes = std::size_t(width / 2) * (height / 2);
    if (frame.pixels.size() < lumaBytes + 2 * chromaBytes) {
        return;
    }
    // Plane rows are packed; widths need not be multiples of 4.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::uint8_t* pixels = frame.pixels.data();
    glBindTexture(GL_TEXTURE_2D, textureY);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_RED, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, textureU);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width / 2), GLsizei(height / 2), GL_RED, GL_UNSIGNED_BYTE,
                    pixels + lumaBytes);
    glBindTexture(GL_TEXTURE_2D, textureV);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width / 2), GLsizei(height / 2), GL_RED, GL_UNSIGNED_BYTE,
                    pixels + lumaBytes + chromaBytes);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void VideoPlayer::Impl::feedSound() {
    if (!currentPacket) {
        currentPacket = decoder->takePacket();
    }
    sink->setGain(getVolume());
    if (!sink->hasFormat()) {
        if (!currentPacket) {
            return;
        }
        setSoundFormat(*currentPacket);
    }
    sound->feed(currentPacket, [this] { return decoder->takePacket(); });
}

VideoPlayer::VideoPlayer(const std::string& filename) : VideoPlayer(filename, [] { return getTime(); }) {}

VideoPlayer::VideoPlayer(const std::string& filename, std::function<double()> clock)
    : impl_(std::make_unique<Impl>(filename, std::move(clock))) {}

VideoPlayer::~VideoPlayer() = default;

int VideoPlayer::getWidth() const {
    return boost::numeric_cast<int>(impl_->width);
}

int VideoPlayer::getHeight() const {
    return boost::numeric_cast<int>(impl_->height);
}

bool VideoPlayer::finished() const {
    return impl_->quitBeforeFirstPicture || !impl_->decoder->isDecoding();
}

bool detail::VideoPlayerProbe::decoderDone(const VideoPlayer& player) {
    return player.impl_->decoder->threadDone();
}

bool detail::VideoPlayerProbe::decoderWaiting(const VideoPlayer& player) {
    return player.impl_->decoder->waiting();
}

std::size_t detail::VideoPlayerProbe::queuedFrames(const VideoPlayer& player) {
    return player.impl_->decoder->queuedFrames();
}

void detail::VideoPlayerProbe::advanceWithoutDrawing(VideoPlayer& player) {
    if (!player.impl_->quitBeforeFirstPicture) {
        player.impl_->advance([](const zrvideo::VideoFrame&) {});
    }
}

void VideoPlayer::Impl::advance(const std::function<void(const zrvideo::VideoFrame&)>& show) {
    const double now = clock();
    if (!started && videoShouldStart(now - constructionTime, decoder->queuedFrames(), decoder->threadDone())) {
        started = true;
        startTime = now;
    }
    const double elapsed = now - startTime;

    if (!firstShown) {
        show(*currentFrame);
        currentFrame.reset();
        firstShown = true;
    }

    if (started) {
        if (auto frame = takeDueFrame(currentFrame, elapsed, frameTime, [this] { return decoder->takeFrame(); })) {
            show(*frame);
        }
        feedSound();
    }
}

void VideoPlayer::draw() {
    Impl& p = *impl_;
    if (p.quitBeforeFirstPicture) {
        return;
    }
    p.advance([&p](const zrvideo::VideoFrame& frame) {
        if (!p.program) {
            p.buildGlObjects(); // sized by the first picture
        }
        p.upload(frame);
    });

    const auto context = p.program->use();
    glUniformMatrix3fv(p.modelviewLocation, 1, GL_TRUE, modelview.m.data());
    glBindVertexArray(p.vertexArray);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, p.textureU);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, p.textureV);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, p.textureY);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
}

} // namespace vexl
