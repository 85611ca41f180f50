// The search engine on a real file, tick by tick, without a display.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/open_document.h"
#include "search/search_engine.h"
#include "system/dos/host_dos.h"

class EngineOnAFile : public testing::Test {
protected:
    void SetUp() override {
        qsys::dos::InitializeFromHost();
        editor.windowBuffer = buffer_;
        editor.loadedBuffer = loaded_;
        // A directory of its own: the file is opened by its 8.3 name, and
        // the aliases of a shared directory change as others add files.
        char templ[] = "/tmp/quillon_engine_XXXXXX";
        ASSERT_TRUE(mkdtemp(templ));
        dir_ = templ;
        hostPath_ = dir_ + "/data.bin";
    }
    void TearDown() override {
        if (editor.fileHandle > 0) OpenDocument("");
        unlink(hostPath_.c_str());
        rmdir(dir_.c_str());
    }

    void Open(const std::vector<uint8_t>& bytes) {
        FILE* f = fopen(hostPath_.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        OpenDocument(DosPath().c_str());
        ASSERT_GT(editor.fileHandle, 0);
        ASSERT_EQ(editor.fileSize, static_cast<FileOffset>(bytes.size()));
    }
    // A file of zeros a search takes many ticks over, made as a hole.
    void OpenSparse(FileOffset size) {
        Open(std::vector<uint8_t>{});
        ASSERT_EQ(truncate(hostPath_.c_str(), size), 0);
        OpenDocument(DosPath().c_str());
        ASSERT_EQ(editor.fileSize, size);
    }
    std::string DosPath() const {
        std::string dos = "C:" + hostPath_;
        for (char& c : dos)
            if (c == '/') c = '\\';
        return dos;
    }
    void Open(const std::string& text) { Open(std::vector<uint8_t>(text.begin(), text.end())); }

    void SetPattern(const std::string& bytes, bool ignoreCase = false) {
        memcpy(editor.pattern, bytes.data(), bytes.size());
        memset(editor.patternAnyBits, 0, sizeof editor.patternAnyBits);
        editor.patternLength = static_cast<int16_t>(bytes.size());
        editor.ignoreCase = ignoreCase;
    }

    // Runs the search to its end, as the message loop would.
    FileOffset RunFrom(FileOffset start) {
        editor.searchStart = start;
        StartSearch(start);
        return Finish();
    }
    FileOffset Finish() {
        for (int ticks = 0; editor.searchRunning && ticks < 100000; ++ticks) SearchTick();
        EXPECT_FALSE(editor.searchRunning);
        return editor.foundAt;
    }
    FileOffset RunBackFrom(FileOffset last) {
        StartSearchBackward(last);
        return Finish();
    }
    FileOffset Count() {
        StartCount();
        Finish();
        return editor.matchTotal;
    }
    FileOffset FindNext() {
        FindNextCommand(editor.mainWindow);
        return Finish();
    }
    FileOffset FindPrevious() {
        FindPreviousCommand(editor.mainWindow);
        return Finish();
    }

    uint8_t buffer_[kWindowSize];
    uint8_t loaded_[kWindowSize];
    std::string dir_;
    std::string hostPath_;
};
