#include "driver/file_lifecycle.h"

#include <initializer_list>

namespace pellux {

void claimOutputs(Files& files, FileSystem& fileSystem) {
    for (const std::string* path : {&files.hexPath, &files.crefPath, &files.htmlPath}) {
        if (path->empty()) continue;
        fileSystem.removeStaleTemporaries(*path);
        files.claims.push_back(fileSystem.claimOutput(*path));
    }
}

void removeStaleTemporariesOfOutputs(const Files& files, FileSystem& fileSystem) {
    for (const std::string* path : {&files.listingPath, &files.hexPath, &files.crefPath, &files.htmlPath})
        if (!path->empty()) fileSystem.removeStaleTemporaries(*path);
}

void closeAllFiles(Files& files) {
    files.sourceFile.reset();
    files.bothRecorders.reset();
    files.htmlListing.reset();
    for (auto* file : {&files.listingFile, &files.hexFile, &files.crefFile, &files.htmlFile}) {
        if (*file) (*file)->close();
    }
}

void completeOutputs(Files& files) {
    // The listing is in place already, but in watch mode (see RunOptions::watch).
    for (auto* file : {&files.hexFile, &files.crefFile, &files.htmlFile, &files.listingFile})
        if (*file) (*file)->commit();
    for (auto& claim : files.claims) claim->release();
    files.claims.clear();
}

void abandonOutputs(Files& files) {
    files.sourceFile.reset();
    // An unfinished page goes, like the HEX file.
    files.bothRecorders.reset();
    files.htmlListing.reset();
    for (auto* file : {&files.listingFile, &files.hexFile, &files.crefFile, &files.htmlFile})
        if (*file) (*file)->closeQuietly();
    files.hexFile.reset();
    files.crefFile.reset();
    files.htmlFile.reset();
    files.claims.clear();
}

}  // namespace pellux
