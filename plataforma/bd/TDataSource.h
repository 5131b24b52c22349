#pragma once
// A data source: what a form binds to a dataset another form owns, to read
// that dataset's current row. It owns nothing.
namespace bd {

class TQuery;

class TDataSource {
public:
    TQuery* DataSet() const { return dataSet_; }
    void SetDataSet(TQuery* dataSet) { dataSet_ = dataSet; }

private:
    TQuery* dataSet_ = nullptr;
};

}  // namespace bd
