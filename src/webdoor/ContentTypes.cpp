/*
 * Maps a file name to its media type and compressible mark by a linear search of a fixed table.
 * The name is cut down to its last path piece, then to what follows the last dot, and that is
 * lowered before the search. Extensions in the table must therefore be lower case and carry no
 * dot.
 */
#include "webdoor/ContentTypes.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

struct Entry {
    std::string_view extension;
    ContentType contentType;
};

// The page, its code and the app's packed files compress well; pictures and sound already are.
constexpr Entry kTypes[] = {
    {"html", {"text/html; charset=utf-8", true}},
    {"htm", {"text/html; charset=utf-8", true}},
    {"js", {"text/javascript; charset=utf-8", true}},
    {"mjs", {"text/javascript; charset=utf-8", true}},
    {"css", {"text/css; charset=utf-8", true}},
    {"json", {"application/json", true}},
    {"map", {"application/json", true}},
    {"webmanifest", {"application/manifest+json", true}},
    {"txt", {"text/plain; charset=utf-8", true}},
    {"svg", {"image/svg+xml", true}},
    {"wasm", {"application/wasm", true}},
    {"data", {"application/octet-stream", true}},
    {"ttf", {"font/ttf", true}},
    {"otf", {"font/otf", true}},
    {"woff", {"font/woff", false}},
    {"woff2", {"font/woff2", false}},
    {"png", {"image/png", false}},
    {"jpg", {"image/jpeg", false}},
    {"jpeg", {"image/jpeg", false}},
    {"gif", {"image/gif", false}},
    {"webp", {"image/webp", false}},
    {"ico", {"image/x-icon", true}},
    {"mp3", {"audio/mpeg", false}},
    {"ogg", {"audio/ogg", false}},
    {"wav", {"audio/wav", true}},
    {"gz", {"application/gzip", false}},
};

// Not compressible, so SiteFiles does not pack a file of an unlisted type itself; a .gz file
// beside it can still be served.
constexpr ContentType kUnknown{"application/octet-stream", false};

} // namespace

ContentType ContentTypes::forFile(std::string_view fileName)
{
    // The folders are dropped first so that a dot in a folder's name does not count: "v1.2/readme"
    // has no extension.
    const std::size_t slash = fileName.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) {
        return kUnknown;
    }
    // "app.min.js" gives "js"; a name that ends in a dot gives an empty extension, which no entry
    // matches.
    std::string extension(base.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const auto found = std::find_if(std::begin(kTypes), std::end(kTypes),
                                    [&](const Entry& e) { return e.extension == extension; });
    return found == std::end(kTypes) ? kUnknown : found->contentType;
}
