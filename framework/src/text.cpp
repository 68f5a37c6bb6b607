/*
 * Keeps the current font color with a stack for temporary changes, splits text into lines, and
 * manages the window's fonts. Faces are cached by size and then by file name; printing and
 * measuring go through getFontImpl, which finds the face for the current pair or loads it. The
 * free functions at the end hand their work to the window in windowPointer.
 */
#include "vexl/text.h"

#include <boost/math/special_functions/round.hpp>
#include <deque>
#include <exception>
#include <stdexcept>
#include <string>

#include "vexl/font_impl.h"
#include "vexl/platform.h"
#include "vexl/window.h"

namespace vexl {

namespace {
Rgba fontColor{0, 0, 0, 255};
std::deque<Rgba> fontColorStack;
} // namespace

// A newline separates lines rather than ending them, so the result has at least one entry:
// "a\n\nb" gives "a", "" and "b", "a\n" gives "a" and "", and empty text gives one empty line.
std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void setFontColor(Color color) { fontColor = {color.getRed(), color.getGreen(), color.getBlue(), 255}; }

void setFontColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
    fontColor = {red, green, blue, alpha};
}

void pushFontColor(unsigned char red, unsigned char green, unsigned char blue) {
    // The old color is saved before it is overwritten; the new one is fully opaque.
    fontColorStack.push_back(fontColor);
    fontColor = {red, green, blue, 255};
}

void popFontColor() {
    if (fontColorStack.empty()) {
        return;  // a pop without its push changes nothing
    }
    const Rgba saved = fontColorStack.back();
    fontColorStack.pop_back();
    fontColor.red = saved.red;
    fontColor.green = saved.green;
    fontColor.blue = saved.blue;
}

Rgba getFontColor() { return fontColor; }

// --- the window's font table ---------------------------------------------------

void Window::setFont(const std::string& filename) {
    // A negative size would turn into a huge unsigned value in the cast below.
    if (fontSize < 0) {
        throw std::runtime_error("Font size out of range: " + std::to_string(fontSize));
    }
    auto& bySize = fonts[fontSize];
    if (bySize.find(filename) == bySize.end()) {
        auto face = std::make_shared<FontImpl>(filename, static_cast<unsigned int>(fontSize));
        bySize.emplace(filename, std::move(face));
    }
    // Set last, so a font that fails to load leaves the former name in place.
    fontName = filename;
}

std::shared_ptr<FontImpl> Window::getFontImpl() {
    const auto bySize = fonts.find(fontSize);
    if (bySize != fonts.end()) {
        const auto found = bySize->second.find(fontName);
        if (found != bySize->second.end()) {
            return found->second;
        }
    }
    // Loads the face on first use of this size and name. setFont either adds the entry or throws,
    // so the lookup after it finds a face.
    setFont(fontName);
    return fonts[fontSize][fontName];
}

void Window::print(const std::string& text, int x, int y) { getFontImpl()->print(x, y, text); }
double Window::getTextWidth(const std::string& text) { return getFontImpl()->getTextWidth(text); }
int Window::getLineHeight() { return getFontImpl()->getLineHeight(); }
void Window::setLineHeight(int pixels) { getFontImpl()->setLineHeight(pixels); }
void Window::setFontByName(const std::string& name) { setFont(getFontFileByName(name)); }

void Window::setFontSize(int size) {
    const int oldSize = fontSize;
    // setFont reads fontSize, so the new size must be in place before the call; if loading fails,
    // the old one is put back before an exception leaves.
    fontSize = size;
    try {
        setFont(fontName);
    } catch (const std::exception&) {
        fontSize = oldSize;
        throw std::exception();
    }
}

// --- free forwarders -------------------------------------------------------------

double getTextWidth(const std::string& text) { return windowPointer->getTextWidth(text); }
int getLineHeight() { return windowPointer->getLineHeight(); }
void setLineHeight(int pixels) { windowPointer->setLineHeight(pixels); }
void print(const std::string& text, int x, int y) { windowPointer->print(text, x, y); }

void print(const std::string& text, Vec2 position) {
    // iround takes halves away from zero: 10.5 becomes 11 and -10.5 becomes -11.
    const int x = boost::math::iround(position.x);
    const int y = boost::math::iround(position.y);
    windowPointer->print(text, x, y);
}

int getFontSize() { return windowPointer->fontSize; }
void setFontSize(int size) { windowPointer->setFontSize(size); }
std::string getFont() { return windowPointer->fontName; }
void setFont(const std::string& filename) { windowPointer->setFont(filename); }
void setFontByName(const std::string& name) { windowPointer->setFontByName(name); }

} // namespace vexl
