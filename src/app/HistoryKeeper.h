#pragma once

#include <QString>

#include "history/History.h"

namespace quorvane {

// The history as the window keeps it: the store, and whether translations go into it.
class HistoryKeeper {
public:
    explicit HistoryKeeper(bool keeping, const QString &path = DefaultHistoryPath())
        : mStore(path), mKeeping(keeping) {}

    History &store() { return mStore; }
    bool keeping() const { return mKeeping; }
    void SetKeeping(bool keeping) { mKeeping = keeping; }

    // A translation that ended, kept when translations are.
    void Keep(TranslateDirection direction, const QString &service, const QString &source,
              const QString &translation) {
        if (mKeeping) {
            mStore.Add(EntryOfNow(direction, service, source, translation));
        }
    }

private:
    History mStore;
    bool mKeeping;
};

}  // namespace quorvane
