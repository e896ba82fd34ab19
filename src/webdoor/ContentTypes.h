#pragma once

#include <string>
#include <string_view>

// The media type the site's files are served with, by the file name's extension (any case);
// "application/octet-stream" for one it does not know. `compressible` tells a type worth
// compressing for the browser from one that is already compressed (images, sound).
struct ContentType {
    std::string_view type;
    bool compressible;
};

class ContentTypes {
public:
    static ContentType forFile(std::string_view fileName);
};
