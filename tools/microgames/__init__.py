"""The micro games' media, one module per game; each has make(picture, sound)
and may use the drawing and sound helpers of make_media."""
