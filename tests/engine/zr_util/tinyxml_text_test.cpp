#include "zr_util/tinyxml_text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include <tinyxml.h>

namespace {

// Texts that end inside a character: read as UTF-8 (as a declaration makes TinyXML read
// them), the whole character is stepped over as its lead byte gives the length, past the end.
const std::string_view cutCharacters[] = {
    "<?xml version=\"1.0\"?><Map><Box x=\"\xD3\xD3\xD3", // a run of 2-byte leads in an attribute value
    "<?xml version=\"1.0\"?><Map>\xD3\xD3\xD3",          // and in an element's text
    "<?xml version=\"1.0\"?><Map><Box x='a\xE1",         // a 3-byte lead
    "<?xml version=\"1.0\"?><Map><Box x=\"\xF4",         // a 4-byte lead, which steps furthest
};

// A page that may be read with an unreadable page after it, so that a read past the
// text's end faults at once, whatever the heap would have held there.
class PageEnd {
public:
    PageEnd() {
        pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* pages = mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED || mprotect(static_cast<char*>(pages) + pageSize, pageSize, PROT_NONE) != 0) {
            std::abort();
        }
        first = static_cast<char*>(pages);
        guard = first + pageSize;
    }
    ~PageEnd() { munmap(first, 2 * pageSize); }
    PageEnd(const PageEnd&) = delete;
    PageEnd& operator=(const PageEnd&) = delete;

    // `text` and its terminating NUL, placed to end at the page's last byte.
    const char* place(std::string_view text) {
        char* start = guard - text.size() - 1;
        std::memcpy(start, text.data(), text.size());
        start[text.size()] = '\0';
        return start;
    }

    // Ends the process: with parsedWithinText when TinyXML parsed `text` without reading past
    // it, with readPastText when it read the guard page.
    [[noreturn]] void parseAndExit(const char* text) {
        guardStart = guard;
        guardEnd = guard + pageSize;
        struct sigaction action {};
        action.sa_sigaction = [](int, siginfo_t* info, void*) {
            const char* address = static_cast<const char*>(info->si_addr);
            _exit(address >= guardStart && address < guardEnd ? readPastText : faultedElsewhere);
        };
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGSEGV, &action, nullptr);
        bool refused = false;
        {
            TiXmlDocument document;
            document.Parse(text);
            refused = document.Error();
        }
        _exit(refused ? parsedWithinText : acceptedACutText); // every text here is cut short
    }

    static constexpr int parsedWithinText = 0;
    static constexpr int readPastText = 3;
    static constexpr int faultedElsewhere = 4;
    static constexpr int acceptedACutText = 5;

private:
    static inline const char* guardStart = nullptr;
    static inline const char* guardEnd = nullptr;
    std::size_t pageSize = 0;
    char* first = nullptr;
    char* guard = nullptr;
};

TEST(zr_tinyXmlText, TinyXmlStopsWithinItWhereTheTextEndsInsideACharacter) {
    for (const std::string_view text : cutCharacters) {
        PageEnd page;
        const std::string guarded = zr_tinyXmlText(text);
        EXPECT_EXIT(page.parseAndExit(page.place(guarded)), testing::ExitedWithCode(PageEnd::parsedWithinText), "")
            << text;
        // The same text as it stood before: TinyXML reads into what follows it.
        EXPECT_EXIT(page.parseAndExit(page.place(text)), testing::ExitedWithCode(PageEnd::readPastText), "")
            << text;
    }
}

TEST(zr_tinyXmlText, ParsesTheTextItself) {
    TiXmlDocument document;
    zr_parseTinyXml(document, "<?xml version=\"1.0\"?><Map name=\"\xD3\xA9t\xC3\xA9\"><Box/></Map>");
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    EXPECT_STREQ(document.RootElement()->Attribute("name"), "\xD3\xA9t\xC3\xA9");
    EXPECT_NE(document.RootElement()->FirstChildElement("Box"), nullptr);
}

} // namespace
