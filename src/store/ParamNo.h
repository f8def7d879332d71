#pragma once

// The numbers (NM) of the settings in _Parameter.
enum class ParamNo : int {
    SourceUpdateTime = 1, // start time of the last complete source download, "yyyy/MM/dd HH:mm:ss"
    TargetUpdateTime = 2, // start time of the last complete target job
    LastAccount = 3, // user name of the last chosen shop account
    SourceGroups = 4, // checked groups of the source item list, joined by ","
    TargetGroups = 5, // checked groups of the target item list
    SimpleSku = 6, // "1": source rows keep only the last SKU property
    SourceShopAddress = 10, // shop search of the source list: address, keyword, shop type
    SourceShopKeyword = 11,
    SourceShopType = 12,
    TargetShopAddress = 20, // shop search of the target list
    TargetShopKeyword = 21,
    TargetShopType = 22,
    QuantityFormula = 30,
    PriceFormula = 31,
    SyncInterval = 100, // minutes
    SyncDownload = 101,
    SyncUpload = 102,
    HideNonUnique = 200, // "1": hide target rows whose association value is not unique
    JournalKeepDays = 300, // days the send journal keeps a run (created on first use)
    BatchStockUpload = 301, // "1": the stock upload sends the SKUs of one item in one call (created on first use)
    KeychainNotice = 302, // "1": the user was told that no system keychain answers (created on first use)
    SecretStoreId = 303, // this store's own part of the names of its entries in the system keychain
    DataFolder = 304, // the data folder this store belongs to; another one means it was moved or copied
    CopiedStoreId = 305, // a copy's original SecretStoreId, while the copy has not taken its own entries yet
    // "1": the shop was seen to stamp an item's last change on a quantity update of ours (created on first use);
    // until then a reading tells a lost request from one that sales took back by quantities alone
    ShopStampsChanges = 306,
    // Where the sync plan's notices go (created on first use): the kind of receiver ("0" none, "1" DingTalk,
    // "2" WeCom, "3" Feishu, "4" any JSON POST), and the address and the signing secret, which are secrets:
    // each kept as the app secret is (a keychain token, or enciphered), with its place in the next setting
    NoticeKind = 307,
    NoticeAddress = 308,
    NoticeAddressPlace = 309,
    NoticeSecret = 310,
    NoticeSecretPlace = 311,
    NoticeDailySummary = 312, // "1": one summary of the day's runs
    // The guard of unattended uploads, whole percent, "0" off (created on first use): the share of the SKUs in
    // stock that would drop to 0, and the share of all paired SKUs that would change
    GuardZeroPercent = 313,
    GuardChangePercent = 314,
    PlanRunning = 315, // "1": the sync plan ran when the program last ended; it starts again once logged in
    DailySummaryDay = 316, // the day ("yyyy/MM/dd") the plan's daily summary was last made up to (created on first use)
    StockMode = 9998, // stock update selector index
    Association = 9999, // association value selector index
};
