#include "DiscCheck.h"

#include "QVDVDISOBackup.h"
#include "TitleCheck.h"

int checkDisc(const std::string& source, std::string& error) {
    switch (iforead::checkTitleInChild(source, 1, error)) {
        case iforead::TitleCheck::Readable:
            return QVISOBackupDone;
        case iforead::TitleCheck::Encrypted:
            return QVISOBackupEncrypted;
        case iforead::TitleCheck::ReadFailed:
            return QVISOBackupReadFailed;
        case iforead::TitleCheck::Unreadable:
            break;
    }
    return QVISOBackupSourceUnreadable;
}
