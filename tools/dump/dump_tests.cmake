# Tests that run the built marrowby-dump itself.
