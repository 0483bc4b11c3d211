// The lazily made single instance: made once on first use, never made by a
// peek, still reachable while its own destructor runs, and made afresh after
// its owner deletes it.
#include <gtest/gtest.h>

#include "core/singleton.h"

namespace
{
    class Registry : public Singleton<Registry>
    {
    public:
        static int       made;              // instances constructed so far
        static Registry* seenByDestructor;  // what peekSingletonPtr() gave inside ~Registry
        ~Registry() { seenByDestructor = peekSingletonPtr(); }
    private:
        Registry() { ++made; }
        friend class Singleton<Registry>;
    };
    int Registry::made = 0;
    Registry* Registry::seenByDestructor = nullptr;
}

TEST(Singleton, MadeOnFirstUseAndAfreshAfterItsOwnerDeletesIt)
{
    EXPECT_EQ(nullptr, Registry::peekSingletonPtr());
    EXPECT_EQ(0, Registry::made) << "a peek never makes one";

    Registry* first = Registry::getSingletonPtr();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Registry::getSingletonPtr());
    EXPECT_EQ(first, Registry::peekSingletonPtr());
    EXPECT_EQ(1, Registry::made);

    delete first;
    EXPECT_EQ(first, Registry::seenByDestructor) << "its destructor can still reach it";
    EXPECT_EQ(nullptr, Registry::peekSingletonPtr());

    Registry* second = Registry::getSingletonPtr();
    EXPECT_EQ(2, Registry::made);
    EXPECT_EQ(second, Registry::peekSingletonPtr());
    delete second;
    EXPECT_EQ(nullptr, Registry::peekSingletonPtr());
}
