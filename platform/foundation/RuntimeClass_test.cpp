/*
 * Greeter is registered during static initialisation. The tests check lookup by name and by type,
 * creation through exactly the listed initialisers, and sending a method by selector and argument
 * types. They also check that a reused name aborts.
 */
#include "platform/foundation/RuntimeClass.h"

#include <gtest/gtest.h>

namespace {

class Greeter : public NSObject {
  public:
    Greeter() = default;
    explicit Greeter(std::string greeting) : greeting_(std::move(greeting)) {}

    void greet(std::string name) { greeted_ = greeting_ + " " + name; }

    const std::string& greeted() const { return greeted_; }

  private:
    std::string greeting_ = "Hallo";
    std::string greeted_;
};

// A namespace-scope constant, so the registration runs before any test. It lists a default
// initialiser, a string initialiser and one method, "greet:", taking a string.
const auto greeterClass = defineClass<Greeter>("Test.Greeter")
                              .initialiser<>()
                              .initialiser<std::string>()
                              .method("greet:", &Greeter::greet);

TEST(RuntimeClassTest, FindsAClassByItsRuntimeNameAndNamesItBack) {
    const RuntimeClass* cls = NSClassFromString("Test.Greeter");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, &classOf<Greeter>());
    EXPECT_EQ(NSStringFromClass(classOf<Greeter>()), "Test.Greeter");
}

TEST(RuntimeClassTest, UnknownOrUnqualifiedNamesFindNothing) {
    // Lookup is by exact key, so an unqualified name, an empty name and a trailing space all miss.
    EXPECT_EQ(NSClassFromString("Greeter"), nullptr);
    EXPECT_EQ(NSClassFromString(""), nullptr);
    EXPECT_EQ(NSClassFromString("Test.Greeter "), nullptr);
}

TEST(RuntimeClassTest, CreatesThroughTheListedInitialisersOnly) {
    const RuntimeClass& cls = classOf<Greeter>();
    auto plain = std::dynamic_pointer_cast<Greeter>(cls.create());
    auto withGreeting = std::dynamic_pointer_cast<Greeter>(cls.create(std::string("Servus")));
    ASSERT_TRUE(plain && withGreeting);
    EXPECT_NE(plain, withGreeting);
    // 42 deduces Args as int, and no initialiser takes an int, so create returns null.
    EXPECT_EQ(cls.create(42), nullptr);

    EXPECT_TRUE(cls.perform(*withGreeting, "greet:", std::string("Welt")));
    EXPECT_EQ(withGreeting->greeted(), "Servus Welt");
    EXPECT_TRUE(cls.perform(*plain, "greet:", std::string("Welt")));
    // The default initialiser leaves greeting_ at its default of "Hallo".
    EXPECT_EQ(plain->greeted(), "Hallo Welt");
}

TEST(RuntimeClassTest, SendsOnlyMethodsWithTheNameAndArgumentsListed) {
    const RuntimeClass& cls = classOf<Greeter>();
    auto greeter = std::dynamic_pointer_cast<Greeter>(cls.create());
    EXPECT_TRUE(cls.respondsTo<std::string>("greet:"));
    EXPECT_FALSE(cls.respondsTo<std::string>("greet"));
    // Argument types are part of the key, so "greet:" taking an int is a different selector.
    EXPECT_FALSE(cls.respondsTo<int>("greet:"));
    // 7 is an int, so no method is found and greet never runs; the last check shows greeted_ is
    // still empty.
    EXPECT_FALSE(cls.perform(*greeter, "greet:", 7));
    EXPECT_FALSE(cls.perform(*greeter, "wave:", std::string("Welt")));
    EXPECT_EQ(greeter->greeted(), "");
}

class Impostor : public NSObject {};

TEST(RuntimeClassDeathTest, ANameTakenTwiceStopsTheProgram) {
    // Impostor is a new type, so only the taken name aborts. The name check comes first, and fail
    // aborts before anything is inserted.
    EXPECT_DEATH(defineClass<Impostor>("Test.Greeter"), "name registered twice");
}

}  // namespace
