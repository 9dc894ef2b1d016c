/* The disc image tool (Contents/fws/QVDVDISOBackup), started with its working folder in
 * Contents/fws:
 *
 *   QVDVDISOBackup SOURCE OUTPUT iso
 *
 * SOURCE is an ISO image (copied byte for byte), a disc's device (its sectors copied up to the end
 * of the disc's volume) or a folder holding VIDEO_TS (made into a DVD-Video image). The image is
 * written under a hidden name beside OUTPUT and takes OUTPUT's name only when it is complete; an
 * existing OUTPUT is never replaced. While it works it prints "<P% READ TOTAL>" lines (percent,
 * sectors read, sectors in all), one line a write. On failure the last line on standard error
 * says why, in words for the user, and the exit status says what kind of failure it was. SIGTERM
 * stops it; it then leaves nothing behind. */
#ifndef QVDVDISOBACKUP_H
#define QVDVDISOBACKUP_H

enum QVDVDISOBackupStatus {
    QVISOBackupDone = 0,
    QVISOBackupWrongCall = 1,
    QVISOBackupSourceUnreadable = 2, /* no DVD there, or its information files are damaged */
    QVISOBackupEncrypted = 3,
    QVISOBackupReadFailed = 4,   /* the disc ended or failed before its volume did */
    QVISOBackupOutputFailed = 5, /* the image cannot be written, or its name is taken */
    QVISOBackupStopped = 6,
    QVISOBackupImageFailed = 7, /* the image maker failed on the folder */
};

#endif
