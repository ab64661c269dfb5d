set_tests_properties(AudioChainRenderer.PlaysEveryByteAfterTheFadeIn AudioChainRenderer.VolumeAndBalance
                     PROPERTIES RUN_SERIAL TRUE)
