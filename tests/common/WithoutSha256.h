#pragma once

// libcrypto without an implementation of SHA-256, as on a system whose
// configuration offers none: every digest begun while this lives fails. The
// default properties ask for a provider nobody has; they are given back at
// the end.

#include <openssl/evp.h>

class WithoutSha256 {
public:
    WithoutSha256() { ok_ = EVP_set_default_properties(nullptr, "provider=keiner") == 1; }
    ~WithoutSha256() { EVP_set_default_properties(nullptr, ""); }
    WithoutSha256(const WithoutSha256&) = delete;
    WithoutSha256& operator=(const WithoutSha256&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};
