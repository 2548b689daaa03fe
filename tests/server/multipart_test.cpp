// multipart/form-data: the app's exact body, other RFC 7578 shapes, and malformed bodies.
#include "api/multipart.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace orvanel::server {
namespace {

// The content type is matched case-insensitively, a quoted boundary keeps its spaces and
// semicolon, and other parameters may come first. A missing or empty boundary, one of 71
// characters (over the 70 the multipart rules allow), or a non-multipart type yields nullopt.
TEST(FormBoundary, IsReadFromTheContentType) {
    EXPECT_EQ(formBoundary("multipart/form-data; boundary=Boundary-ABC"), "Boundary-ABC");
    EXPECT_EQ(formBoundary("Multipart/Form-Data;boundary=\"a b;c\""), "a b;c");
    EXPECT_EQ(formBoundary("multipart/form-data; charset=utf-8; boundary=x"), "x");
    EXPECT_EQ(formBoundary("multipart/form-data"), std::nullopt);
    EXPECT_EQ(formBoundary("multipart/form-data; boundary="), std::nullopt);
    EXPECT_EQ(formBoundary("multipart/form-data; boundary=" + std::string(71, 'x')), std::nullopt);
    EXPECT_EQ(formBoundary("application/json; boundary=x"), std::nullopt);
}

TEST(FormData, ReadsTheAppsBodyWithItsLeadingEmptyLine) {
    // The image holds CRLFs and a fake delimiter line, so only the real boundary may split the
    // body.
    const std::string image = "\r\n--not-the-boundary\r\n\xFF\xD8 bytes";
    const auto body = test::appUploadBody("Boundary-1F2E", image);
    const auto form = parseFormData(body, "Boundary-1F2E");
    ASSERT_TRUE(form.problem.empty()) << form.problem;
    ASSERT_EQ(form.parts.size(), 1u);
    EXPECT_EQ(form.parts[0].name, "image");
    EXPECT_EQ(form.parts[0].fileName, "upload.png");
    EXPECT_EQ(form.parts[0].contentType, "image/png");
    EXPECT_EQ(form.parts[0].body, image);
}

TEST(FormData, ReadsSeveralPartsWithoutPreambleAndIgnoresTheEpilogue) {
    // Shows no preamble, spaces after a delimiter, a lower-case header name, an unquoted name, an
    // escaped quote inside filename, and an epilogue that repeats the boundary text.
    const std::string body = "--xyz\r\n"
                             "Content-Disposition: form-data; name=\"title\"\r\n\r\n"
                             "hello\r\n"
                             "--xyz  \r\n"
                             "content-disposition: form-data; name=image; filename=\"a\\\"b.jpg\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n"
                             "\r\n\r\n\r\n"
                             "--xyz--\r\nepilogue --xyz";
    const auto form = parseFormData(body, "xyz");
    ASSERT_TRUE(form.problem.empty()) << form.problem;
    ASSERT_EQ(form.parts.size(), 2u);
    EXPECT_EQ(form.parts[0].name, "title");
    // A part without Content-Type is given text/plain.
    EXPECT_EQ(form.parts[0].contentType, "text/plain");
    EXPECT_EQ(form.parts[0].fileName, std::nullopt);
    EXPECT_EQ(form.parts[0].body, "hello");
    ASSERT_NE(form.find("image"), nullptr);
    EXPECT_EQ(form.find("image")->fileName, "a\"b.jpg");
    // Of the three CRLFs, the last belongs to the closing delimiter, which leaves two.
    EXPECT_EQ(form.find("image")->body, "\r\n\r\n");
    EXPECT_EQ(form.find("missing"), nullptr);
}

TEST(FormData, RefusesMalformedBodies) {
    const std::string disposition = "Content-Disposition: form-data; name=\"image\"\r\n\r\n";
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"no delimiter", "just some bytes"},
        {"truncated part", "--b\r\n" + disposition + "half an ima"},
        {"no closing delimiter", "--b\r\n" + disposition + "data\r\n--b\r\n"},
        {"header without colon", "--b\r\nnot a header\r\n\r\ndata\r\n--b--"},
        {"no disposition", "--b\r\nContent-Type: image/png\r\n\r\ndata\r\n--b--"},
        {"disposition without name", "--b\r\nContent-Disposition: form-data\r\n\r\ndata\r\n--b--"},
        {"headers run into the delimiter", "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n--b--"},
        {"garbage after delimiter", "--bX\r\n" + disposition + "data\r\n--b--"},
    };
    // Every malformed body must name a problem rather than yield parts.
    for (const auto& c : cases)
        EXPECT_FALSE(parseFormData(c.body, "b").problem.empty()) << c.what;
}

} // namespace
} // namespace orvanel::server
