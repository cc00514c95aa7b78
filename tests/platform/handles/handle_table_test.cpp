// The kernel-object handle table: lookup by kind, close of any kind.
#include "platform_fixture.h"
#include "win/handles.h"
#include "zvplat/handles.h"

namespace {

// Checks that a handle finds its object only when asked for the right kind, and that it closes
// once. The two kinds differ only in type, and Counted also counts its live instances through a
// pointer to the test's own integer, which must outlive them. That count shows when the last
// shared owner lets go.
struct Counted : zvplat::KernelObject
{
    explicit Counted(int *alive) : m_alive(alive) { ++*m_alive; }
    ~Counted() override { --*m_alive; }
    int *m_alive;
};
struct Other : zvplat::KernelObject
{};

} // namespace

class HandleTableTest : public ZvPlatformTest
{};

TEST_F(HandleTableTest, HandlesFindTheirKindAndCloseOnce)
{
    int alive = 0;
    HANDLE a = zvplat::NewHandle(std::make_shared<Counted>(&alive));
    HANDLE b = zvplat::NewHandle(std::make_shared<Other>());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a, INVALID_HANDLE_VALUE);
    // Handle values are multiples of four.
    EXPECT_EQ((ULONG_PTR)a % 4, 0u);
    EXPECT_NE(zvplat::LookupHandle<Counted>(a), nullptr);
    EXPECT_EQ(zvplat::LookupHandle<Counted>(b), nullptr); // another kind
    EXPECT_NE(zvplat::LookupHandle<Other>(b), nullptr);

    // An owner beside the handle keeps the object after the close.
    std::shared_ptr<Counted> held = zvplat::LookupHandle<Counted>(a);
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_EQ(alive, 1);
    // The close dropped the table's share, so this is the last owner and the destructor runs here.
    held.reset();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(zvplat::LookupObject(a), nullptr);

    // None of these is open: one already closed, null, the invalid value, and 0x7777, which is not
    // a multiple of four.
    for (HANDLE h : {a, (HANDLE)NULL, INVALID_HANDLE_VALUE, (HANDLE)(ULONG_PTR)0x7777}) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    }
    EXPECT_TRUE(CloseHandle(b));
}
