// The feature library's sources live in the feature folders (aim/, link/, desktop/, ...).
