set_tests_properties(AudioChainRenderer.PlaysEveryByteAfterTheFadeIn AudioChainRenderer.VolumeAndBalance
                     AudioSwitch.TheSoundBesideTheMovieTakesOverWhereSwitched AudioSwitch.TheSecondSoundOfAnAviTakesOverWhereSwitched
                     PROPERTIES RUN_SERIAL TRUE)
