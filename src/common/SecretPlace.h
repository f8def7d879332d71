#pragma once

// Where a secret of the store lives; the number is what the store's place columns hold
// (_Account.PasswordPlace, _AppKey.SecretPlace).
enum class SecretPlace : int {
    // In the store as typed: the app secret of a store from before the keychain, until its next start.
    Clear = 0,
    // In the store, enciphered with the build's key: every password of such a store, and every secret while no
    // keychain answers.
    Enciphered = 1,
    // In the system keychain; the store's column holds the token of its entry (empty for an entry made before
    // tokens).
    Keychain = 2,
};
