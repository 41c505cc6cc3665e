#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "history/History.h"

namespace quorvane {

// The history as the window keeps it: the store, and whether translations go into it. The store
// is opened at its first use, so that a start loads no database until something is kept or
// looked up.
class HistoryKeeper {
public:
    // `opened` is called with the store once it is opened.
    explicit HistoryKeeper(bool keeping, const QString &path = DefaultHistoryPath(),
                           std::function<void(History &)> opened = {})
        : mPath(path), mOpened(std::move(opened)), mKeeping(keeping) {}

    History &store() {
        if (!mStore) {
            mStore = std::make_unique<History>(mPath);
            if (mOpened) {
                mOpened(*mStore);
            }
        }
        return *mStore;
    }
    bool keeping() const { return mKeeping; }
    void SetKeeping(bool keeping) { mKeeping = keeping; }

    // A translation that ended, kept when translations are.
    void Keep(TranslateDirection direction, const QString &service, const QString &source,
              const QString &translation) {
        if (mKeeping) {
            store().Add(EntryOfNow(direction, service, source, translation));
        }
    }

private:
    QString mPath;
    std::function<void(History &)> mOpened;
    std::unique_ptr<History> mStore;
    bool mKeeping;
};

}  // namespace quorvane
