// The slips of this program go to the screen's and the printers' output, as
// in every program that shows slips.
#include <gtest/gtest.h>

#include "boleto/janelas/cbSaidaJanelas.h"

namespace {

class SaidaInstalada : public ::testing::Environment {
public:
    void SetUp() override { boleto::instalaSaidaJanelas(); }
};

[[maybe_unused]] ::testing::Environment* const saidaInstalada = ::testing::AddGlobalTestEnvironment(new SaidaInstalada);

}  // namespace
