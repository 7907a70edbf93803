/*
 * Claims the output names, closes the files, and then either commits or abandons what was written.
 * The claims decide what becomes of an earlier run's files: a released one leaves the name alone,
 * one destroyed unreleased removes the file. A completed run calls closeAllFiles before
 * completeOutputs, while abandonOutputs does its own closing.
 */
#include "driver/file_lifecycle.h"

#include <initializer_list>

namespace pellux {

namespace {

constexpr ExtraOutput Files::*kExtraOutputs[] = {&Files::binImage, &Files::comProgram, &Files::symbolFile};

}  // namespace

void claimOutputs(Files& files, FileSystem& fileSystem) {
    for (const std::string* path : {&files.hexPath, &files.crefPath, &files.htmlPath}) {
        if (path->empty()) continue;
        fileSystem.removeStaleTemporaries(*path);
        files.claims.push_back(fileSystem.claimOutput(*path));
    }
    for (const auto extra : kExtraOutputs) {
        ExtraOutput& output = files.*extra;
        if (output.path.empty()) continue;
        fileSystem.removeStaleTemporaries(output.path);
        // Kept with its output, not in files.claims, so that each extra output can be released or
        // withheld by itself.
        output.claim = fileSystem.claimOutput(output.path);
    }
}

void removeStaleTemporariesOfOutputs(const Files& files, FileSystem& fileSystem) {
    for (const std::string* path : {&files.listingPath, &files.hexPath, &files.crefPath, &files.htmlPath})
        if (!path->empty()) fileSystem.removeStaleTemporaries(*path);
}

void closeAllFiles(Files& files) {
    files.sourceFile.reset();
    // The pair is built on the HTML listing, so it goes first.
    files.bothRecorders.reset();
    files.htmlListing.reset();
    // Closed but not reset: completeOutputs still commits through these objects.
    for (auto* file : {&files.listingFile, &files.hexFile, &files.crefFile, &files.htmlFile}) {
        if (*file) (*file)->close();
    }
    for (const auto extra : kExtraOutputs)
        if ((files.*extra).file) (files.*extra).file->close();
}

void completeOutputs(Files& files) {
    // The listing is in place already, but in watch mode (see RunOptions::watch).
    for (auto* file : {&files.hexFile, &files.crefFile, &files.htmlFile, &files.listingFile})
        if (*file) (*file)->commit();
    for (const auto extra : kExtraOutputs) {
        ExtraOutput& output = files.*extra;
        // A withheld output has no file here, so its claim is not released and takes effect at the
        // reset below.
        if (!output.file) continue;
        output.file->commit();
        output.claim->release();
    }
    for (auto& claim : files.claims) claim->release();
    files.claims.clear();
    for (const auto extra : kExtraOutputs) (files.*extra).claim.reset();
}

void withholdOutput(ExtraOutput& output) {
    if (output.file) output.file->closeQuietly();
    output.file.reset();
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
    // Cleared without a release, which is what removes the earlier files.
    files.claims.clear();
    files.image.reset();
    for (const auto extra : kExtraOutputs) {
        withholdOutput(files.*extra);
        (files.*extra).claim.reset();
    }
}

}  // namespace pellux
