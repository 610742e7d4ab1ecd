/*
 * Checks how the address for the update check is built and how links are handed to the shell. The
 * encoder appends to text already in a buffer, and the builder puts the encoded product name and
 * version behind the site's base address. Both report failure when the result does not fit. The
 * last test swaps in a recording shell opener, triggers the links, and puts the former opener back
 * before it looks at the requests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/platform.h"
#include "base/site.h"
#include "dialogs/web_link.h"

#include <string>

#include "dialogs/update_url.h"

namespace {

std::u16string Encoded(const char16_t* text, size_t capacity = 200) {
    // Zeroed, because the encoder appends after the text it finds in the buffer.
    char16_t out[200] = {};
    EXPECT_TRUE(AppendUrlEncoded(out, capacity, text));
    return out;
}

TEST(UpdateUrl, FullAddressIsExact) {
    char16_t url[kUpdateUrlUnits];
    ASSERT_TRUE(BuildUpdateUrl(UpdateCheckBase(), url, kUpdateUrlUnits));
    EXPECT_EQ(std::u16string(url), std::u16string(UpdateCheckBase()) +
                                       u"/cgi-bin/upgrade?p=windows/Halvenet/Kelvar+%28Ostrani%29&v=1.84a");
    EXPECT_EQ(std::u16string(url),
              u"http://www.halvenet.example/cgi-bin/upgrade?p=windows/Halvenet/Kelvar+%28Ostrani%29&v=1.84a");
}

TEST(UpdateUrl, EncodingRules) {
    // A space turns into a plus, while letters, digits, slash and dot pass through. Other units
    // become a percent sign and at least two uppercase hex digits, so unit 1 gives %01.
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"Halvenet/Kelvar (Ostrani)", u"Halvenet/Kelvar+%28Ostrani%29"},
        {u"az AZ 09./", u"az+AZ+09./"},
        {u"a-b_c~d&e=f?g%", u"a%2Db%5Fc%7Ed%26e%3Df%3Fg%25"},
        {u"\x01\x7F\u00E9", u"%01%7F%E9"},
        {u"\u05D0\uFB2A", u"%5D0%FB2A"},  // wider units keep all their digits
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encoded(c.in), std::u16string(c.out)) << std::u16string(c.in).size();
}

TEST(UpdateUrl, TooLongForTheBufferIsRefused) {
    // With the 64 units of path and query behind it, this base would need 255 units, terminator
    // included.
    std::u16string longBase(190, u'h');
    char16_t url[kUpdateUrlUnits];
    // A non-empty start shows that a refused build clears the buffer.
    url[0] = u'x';
    EXPECT_FALSE(BuildUpdateUrl(longBase.c_str(), url, kUpdateUrlUnits));
    EXPECT_EQ(url[0], 0);

    // An encoding that would overflow leaves what was there untouched.
    char16_t small[8] = u"ab";
    EXPECT_FALSE(AppendUrlEncoded(small, 8, u"(((("));
    EXPECT_EQ(std::u16string(small), u"ab");
    EXPECT_TRUE(AppendUrlEncoded(small, 8, u"(c"));  // exactly fills: "ab%28c" + NUL
    EXPECT_EQ(std::u16string(small), u"ab%28c");
}

// The links reach the shell through the platform calls, so the request is
// seen here as the Win32 build hands it to ShellExecuteExW.
TEST(WebLink, RequestsReachTheShellThroughThePlatformCalls) {
    // The opener below captures nothing, so the requests are kept in a static, emptied first in
    // case the test is repeated.
    static std::vector<ShellOpenRequest> requests;
    requests.clear();
    ShellOpener previous = SetShellOpener([](const ShellOpenRequest& r) {
        requests.push_back(r);
        return true;
    });
    void* const owner = reinterpret_cast<void*>(0x42);
    CheckForUpdates(owner);
    OpenHomePage(nullptr);
    OpenLink(owner, nullptr);  // nothing to open
    // Restored before the first assertion that can leave the test.
    SetShellOpener(previous);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].verb, u"Open");
    EXPECT_EQ(requests[0].file, std::u16string(UpdateCheckBase()) +
                                    u"/cgi-bin/upgrade?p=windows/Halvenet/Kelvar+%28Ostrani%29&v=1.84a");
    EXPECT_EQ(requests[0].owner, owner);
    EXPECT_EQ(requests[0].showCommand, 1);  // shown normally, never hidden
    EXPECT_EQ(requests[1].file, std::u16string(HomePageUrl()));
}

}  // namespace
