set_tests_properties(AudioChainRenderer.PlaysEveryByteAfterTheFadeIn AudioChainRenderer.VolumeAndBalance
                     AudioSwitch.TheSoundBesideTheMovieTakesOverWhereSwitched AudioSwitch.TheSecondSoundOfAnAviTakesOverWhereSwitched
                     AudioSwitch.TheOtherSoundOfAWmvTakesOverWhereSwitched
                     PROPERTIES RUN_SERIAL TRUE)
