/*
 * Checks that BkConfiguration's run settings read as absent until written, that its two default
 * names are fixed strings, and that written values read back unchanged.
 */
#include "BrovakNative/BkConfiguration.h"

#include <gtest/gtest.h>

TEST(RunConfigurationTest, AbsentUntilWrittenWithFixedDefaults) {
    EXPECT_FALSE(BkConfiguration::runtimeUrl());
    EXPECT_FALSE(BkConfiguration::databaseName());
    EXPECT_FALSE(BkConfiguration::filesDirectoryName());
    EXPECT_FALSE(BkConfiguration::warningsFilter());
    EXPECT_EQ(BkConfiguration::defaultDatabaseName, "default");
    EXPECT_EQ(BkConfiguration::defaultFilesDirectoryName, "files/default");

    // filesDirectoryName is left unwritten here; only the three written values are read back.
    BkConfiguration::setRuntimeUrl(fnd::Url::fromString("http://10.0.0.7:8080/"));
    BkConfiguration::setDatabaseName("x");
    BkConfiguration::setWarningsFilter(WarningsFilter::partial);
    EXPECT_EQ(BkConfiguration::runtimeUrl()->absoluteString(), "http://10.0.0.7:8080/");
    EXPECT_EQ(BkConfiguration::databaseName(), "x");
    EXPECT_EQ(BkConfiguration::warningsFilter(), WarningsFilter::partial);
}
