#pragma once
// One frame of the main window and the keyed collection of frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/keyed_collection.h"

namespace folia {

// What the frame set needs of a frame's browser object; lyBrowserObject implements it.
class lyFrameBrowser {
  public:
    virtual ~lyFrameBrowser() = default;
    // The pane is part of the window (the frame's file entry says HasBrowser).
    virtual bool InUse() const = 0;
    virtual void SetInUse(bool inUse) = 0;
    // Index of the browser pane control this object drives.
    virtual int32_t AssocBrowserControlIndex() const = 0;
    virtual void SetAssocBrowserControlIndex(int32_t index) = 0;
};

// The browser state of a frame where no window drives it (folia-tool, tests).
class lyBrowserState : public lyFrameBrowser {
  public:
    bool InUse() const override { return inUse_; }
    void SetInUse(bool inUse) override { inUse_ = inUse; }
    int32_t AssocBrowserControlIndex() const override { return index_; }
    void SetAssocBrowserControlIndex(int32_t index) override { index_ = index; }

  private:
    bool inUse_ = false;
    int32_t index_ = 0;
};

class lyFrame;
// Creates the browser object of a new frame.
using lyBrowserFactory = std::function<std::unique_ptr<lyFrameBrowser>(lyFrame& frame)>;

class lyFrame {
  public:
    lyFrame(std::string id, const lyBrowserFactory& factory);

    const std::string& DefaultPage() const { return defaultPage_; }
    void SetDefaultPage(std::string page) { defaultPage_ = std::move(page); }
    const std::string& FrameType() const { return frameType_; }
    void SetFrameType(std::string type) { frameType_ = std::move(type); }
    const std::string& ID() const { return id_; }
    // Always present; in use only when the frame carries a browser pane.
    lyFrameBrowser& Browser() const { return *browser_; }
    // Index of the frame's pane in the window's pane array.
    int32_t FRPid() const { return frpId_; }
    void SetFRPid(int32_t id) { frpId_ = id; }

  private:
    std::string defaultPage_;
    std::string frameType_;
    std::string id_;
    std::unique_ptr<lyFrameBrowser> browser_;
    int32_t frpId_ = 0;
};

class lyFrames {
  public:
    explicit lyFrames(lyBrowserFactory factory = {});

    long Count() const { return items_.Count(); }
    lyFrame* item(const std::string& id) const { return items_.Find(id); }
    lyFrame* item(long position) const { return items_.At(position); }
    // Creates a frame with its browser object; nullptr when the ID is already held.
    lyFrame* Add(const std::string& id);
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    lyBrowserFactory factory_;
    KeyedCollection<lyFrame, std::string> items_;
};

}  // namespace folia
