set_tests_properties(AudioChainRenderer.PlaysEveryByteAfterTheFadeIn AudioChainRenderer.VolumeAndBalance
                     AudioSwitch.TheSoundBesideTheMovieTakesOverWhereSwitched
                     PROPERTIES RUN_SERIAL TRUE)
