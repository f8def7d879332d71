#pragma once

#include <QString>

class Prompt;
class TADOMain;

// Which data folder a store belongs to. A store keeps the folder it belongs to (setting 304) beside its own id
// (setting 303), which names its entries in the system keychain. A store found in another folder was moved or
// copied: a copy must not share keychain entries with its original, or deleting an account or typing a new
// password in one would change the other. When the original folder still holds a store, the user is asked once
// which it was; a folder whose original is gone was moved. A copy gets an id of its own and remembers the
// original's (setting 305) until it has taken entries of its own (SecretsAtStart copies them).
namespace DataFolderIdentity {

enum class Outcome {
    Same, // the store is where it was made, or this is its first start with this check
    Moved,
    Copied,
    Failed, // a store error, shown to the user; nothing changed
};

// dataFolder: the folder holding TBData (AppPaths::appPath).
Outcome check(TADOMain& store, Prompt& prompt, const QString& dataFolder);

QString copyQuestion(const QString& originalFolder, const QString& folder);

// The folder as it is compared: absolute, with symbolic links resolved, in the platform's letter case rule.
QString folderKey(const QString& dataFolder);

} // namespace DataFolderIdentity
