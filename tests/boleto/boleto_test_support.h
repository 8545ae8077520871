#pragma once
// Shared by the engine's tests: the bank registry is filled once, as module start-up does.
#include "boleto/beBancoClasse.h"

#include <gtest/gtest.h>

class BoletoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { korvel::RegistrarClassesBanco(); }
};
