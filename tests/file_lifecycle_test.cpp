// The files of a run from the claim of the output names to their end: put
// in place when the run completes, abandoned when it does not.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "driver/file_lifecycle.h"
#include "files/memory_files.h"

namespace {

using FileMap = std::map<std::string, std::string>;

// An earlier run left its listing, HEX and cross-reference files, and an
// HTML page this run is not asked for. This run writes a listing and a
// HEX file, then ends one way or the other.
FileMap filesAfterARunThat(bool completes) {
    pellux::MemoryFileSystem fileSystem;
    fileSystem.files = {{"t.lst", "old listing"}, {"t.hex", "old hex"}, {"t.crf", "old crf"}, {"t.html", "old page"}};
    pellux::Files files;
    files.hexPath = "t.hex";
    files.crefPath = "t.crf";
    pellux::claimOutputs(files, fileSystem);
    files.listingFile = std::make_unique<pellux::TextFile>(fileSystem.createForWriting("t.lst"), "t.lst");
    files.hexFile = std::make_unique<pellux::TextFile>(fileSystem.createReplacing("t.hex"), "t.hex");
    files.listingFile->writeText("new listing");
    files.hexFile->writeText("new hex");
    if (completes) {
        pellux::closeAllFiles(files);
        pellux::completeOutputs(files);
    } else {
        pellux::abandonOutputs(files);
    }
    files = pellux::Files{};  // the claims that are left act when they go
    return fileSystem.files;
}

TEST(FileLifecycle, ACompletedRunPutsItsOutputsInPlace) {
    // A run that made no cross-reference file leaves the earlier one.
    const FileMap expected = {
        {"t.lst", "new listing"}, {"t.hex", "new hex"}, {"t.crf", "old crf"}, {"t.html", "old page"}};
    EXPECT_EQ(filesAfterARunThat(true), expected);
}

TEST(FileLifecycle, AnAbandonedRunKeepsItsListingAndRemovesTheClaimedOutputs) {
    // The HEX file written under a temporary name never goes in place, and
    // the earlier HEX and cross-reference files go; the page was not claimed.
    const FileMap expected = {{"t.lst", "new listing"}, {"t.html", "old page"}};
    EXPECT_EQ(filesAfterARunThat(false), expected);
}

}  // namespace
