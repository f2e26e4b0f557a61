// Fixture generators are added here as the layers grow.
