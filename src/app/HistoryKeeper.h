#pragma once

#include <QHash>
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

    // A translation that ended, kept when translations are, unless it is the one kept last from
    // its service: a comparison asks the service that gave the window its translation again.
    void Keep(TranslateDirection direction, const QString &service, const QString &source,
              const QString &translation) {
        if (!mKeeping) {
            return;
        }
        HistoryEntry entry = EntryOfNow(direction, service, source, translation);
        const auto last = mLastKept.constFind(service);
        if (last != mLastKept.cend() && SameTranslation(*last, entry)) {
            return;
        }
        store().Add(entry);
        mLastKept.insert(service, std::move(entry));
    }

    // Removes the entry from the store; kept again when it is translated again.
    void Remove(const HistoryEntry &entry) {
        if (SameTranslation(mLastKept.value(entry.service), entry)) {
            mLastKept.remove(entry.service);
        }
        store().Remove(entry.id);
    }
    void Clear() {
        mLastKept.clear();
        store().Clear();
    }

private:
    static bool SameTranslation(const HistoryEntry &one, const HistoryEntry &other) {
        return one.direction == other.direction && one.source == other.source &&
               one.translation == other.translation;
    }

    QString mPath;
    std::function<void(History &)> mOpened;
    std::unique_ptr<History> mStore;
    bool mKeeping;
    QHash<QString, HistoryEntry> mLastKept;  // by service
};

}  // namespace quorvane
