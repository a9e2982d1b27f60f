// The login's secrets leave nothing behind in freed memory. This program replaces the allocator: while a test
// watches a secret, every block given back is searched for it before it is freed.

#include "Md5.h"
#include "WebServiceClient.h"
#include "WebServiceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>

namespace {

std::atomic<const std::string*> g_watched{nullptr};
std::atomic<int> g_freedWithSecret{0};

void* Allocate(std::size_t size)
{
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void Release(void* block) noexcept
{
    const std::string* secret = g_watched.load();
    if (block != nullptr && secret != nullptr
        && ::memmem(block, ::malloc_usable_size(block), secret->data(), secret->size()) != nullptr)
        ++g_freedWithSecret;
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept
{
    Release(block);
}
void operator delete[](void* block) noexcept
{
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    Release(block);
}

namespace {

using namespace mlt::test;

class SecretWipeTest : public WebServiceTest {};

TEST_F(SecretWipeTest, TheLoginLeavesItsDigestInNoFreedBlock)
{
    const std::string password = "correct horse";
    m_double.Service("add_account", "{'name': 'ann', 'password': '" + password + "'}");
    const std::string digest
        = Md5Digest().hexDigest(reinterpret_cast<const unsigned char*>(password.data()), password.size());
    g_freedWithSecret = 0;
    g_watched = &digest;
    int result = kCallFailed;
    {
        CWebServiceClient client(true);
        result = client.LoginWithPassword(u"ann", u"correct horse");
    }
    g_watched = nullptr;
    EXPECT_EQ(result, kCallDone);
    EXPECT_FALSE(g_authString.empty());
    EXPECT_EQ(g_freedWithSecret.load(), 0);
}

} // namespace
